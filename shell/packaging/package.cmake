# Installing the application (`cmake --install` into any prefix) and its Debian package (`make package`, CPack):
# the program, its desktop entry, its icons in the hicolor theme and its AppStream metainfo. Only the
# application is installed; the WebDriver and test builds never are.
include(GNUInstallDirs)

set(TESSMORA_PRODUCT_NAME "Tessmora")
set(TESSMORA_LONG_DESCRIPTION
    "Tessmora converts and compresses JPEG, PNG and WebP images on your own machine: add up to 24 images, choose a format, a quality and a maximum size, compare each result with its original and save the results one by one or as a ZIP archive. No image leaves the device.")

# Any other build has developer tools on or loads its page from a development server: it is never installed or
# packaged. The check runs first among the install rules, and CPack meets it in its project file, before it would
# build the whole tree to install it.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR TESSMORA_DEVELOPMENT_SERVER)
  set(refusal "message(FATAL_ERROR \"only the release build without a development server is installed or packaged\")")
  install(CODE "${refusal}")
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/packaging/refuse-packaging.cmake" "${refusal}\n")
  set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_BINARY_DIR}/packaging/refuse-packaging.cmake")
endif()
install(TARGETS tessmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(packagingDir "${CMAKE_CURRENT_BINARY_DIR}/packaging")
configure_file(packaging/tessmora.desktop.in "${packagingDir}/${TESSMORA_APP_ID}.desktop" @ONLY)
configure_file(packaging/tessmora.metainfo.xml.in "${packagingDir}/${TESSMORA_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${packagingDir}/${TESSMORA_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${packagingDir}/${TESSMORA_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size IN LISTS TESSMORA_ICON_SIZES)
  install(FILES "${TESSMORA_ICON_DIR}/${size}x${size}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TESSMORA_APP_ID}.png)
endforeach()
install(FILES ${TESSMORA_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TESSMORA_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessmora)
set(CPACK_PACKAGE_VENDOR "${TESSMORA_PRODUCT_NAME}")
set(CPACK_PACKAGE_CONTACT "Tessmora developers <developers@tessmora.studio>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "${TESSMORA_LONG_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The dependencies come from the libraries the program links, as dpkg-shlibdeps finds them, and from the programs
# that the web content's sandbox runs, which no library names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/package")
include(CPack)
