# Every icon of the desktop program, rendered at build time from the one vector source that the web icons come
# from, with Debian's rsvg-convert, png2icns (icnsutils) and icotool (icoutils). Each tool gives the same bytes
# for the same input, so the icons are reproducible.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PNG2ICNS png2icns REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)

set(TESSMORA_ICON_SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/../web/icons/tessmora.svg")
set(TESSMORA_ICON_DIR "${CMAKE_CURRENT_BINARY_DIR}/icons")
# Square PNG renderings, NxN.png; the hicolor theme of the package takes all of them.
set(TESSMORA_ICON_SIZES 16 32 48 64 128 256 512)

set(renderedIcons)
foreach(size IN LISTS TESSMORA_ICON_SIZES)
  set(icon "${TESSMORA_ICON_DIR}/${size}x${size}.png")
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TESSMORA_ICON_DIR}"
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${icon} ${TESSMORA_ICON_SOURCE}
    DEPENDS ${TESSMORA_ICON_SOURCE}
    COMMENT "Rendering the ${size}-pixel icon"
    VERBATIM)
  list(APPEND renderedIcons ${icon})
endforeach()

# The bundle icons of other platforms, in the order a bundler takes them: 32x32.png, 128x128.png,
# 128x128@2x.png, icon.icns (macOS) and icon.ico (Windows).
set(retinaIcon "${TESSMORA_ICON_DIR}/128x128@2x.png")
add_custom_command(
  OUTPUT ${retinaIcon}
  COMMAND ${CMAKE_COMMAND} -E copy "${TESSMORA_ICON_DIR}/256x256.png" ${retinaIcon}
  DEPENDS "${TESSMORA_ICON_DIR}/256x256.png"
  VERBATIM)
set(icnsSizes 16 32 48 128 256 512)
list(TRANSFORM icnsSizes REPLACE "^(.+)$" "${TESSMORA_ICON_DIR}/\\1x\\1.png" OUTPUT_VARIABLE icnsInputs)
add_custom_command(
  OUTPUT "${TESSMORA_ICON_DIR}/icon.icns"
  COMMAND ${PNG2ICNS} "${TESSMORA_ICON_DIR}/icon.icns" ${icnsInputs}
  DEPENDS ${icnsInputs}
  VERBATIM)
# Windows keeps small sizes as bitmaps and the 256-pixel one as PNG.
add_custom_command(
  OUTPUT "${TESSMORA_ICON_DIR}/icon.ico"
  COMMAND ${ICOTOOL} --create --output "${TESSMORA_ICON_DIR}/icon.ico" "${TESSMORA_ICON_DIR}/16x16.png"
          "${TESSMORA_ICON_DIR}/32x32.png" "${TESSMORA_ICON_DIR}/48x48.png" --raw "${TESSMORA_ICON_DIR}/256x256.png"
  DEPENDS "${TESSMORA_ICON_DIR}/16x16.png" "${TESSMORA_ICON_DIR}/32x32.png" "${TESSMORA_ICON_DIR}/48x48.png"
          "${TESSMORA_ICON_DIR}/256x256.png"
  VERBATIM)
set(TESSMORA_BUNDLE_ICONS "${TESSMORA_ICON_DIR}/32x32.png" "${TESSMORA_ICON_DIR}/128x128.png" ${retinaIcon}
    "${TESSMORA_ICON_DIR}/icon.icns" "${TESSMORA_ICON_DIR}/icon.ico")
add_custom_target(tessmora_icons ALL DEPENDS ${renderedIcons} ${TESSMORA_BUNDLE_ICONS})

# The window icons, the default 32-pixel one among them, as raw pixels in generated C++: every size the theme gets
# but 512, which X11's window icon property (at most 262,144 values, in GDK) cannot hold; a desktop takes that one
# from the theme by the window's class.
set(windowIcons ${renderedIcons})
list(FILTER windowIcons EXCLUDE REGEX "/512x512\\.png$")
add_executable(tessmora-icon-pixels icons/icon_pixels_main.cpp)
target_include_directories(tessmora-icon-pixels PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tessmora-icon-pixels PRIVATE PkgConfig::GDK_PIXBUF)
set(windowIconSource "${CMAKE_CURRENT_BINARY_DIR}/generated/window_icon.cpp")
add_custom_command(
  OUTPUT ${windowIconSource}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
  COMMAND tessmora-icon-pixels ${windowIconSource} ${windowIcons}
  DEPENDS tessmora-icon-pixels ${windowIcons}
  COMMENT "Storing the window icons' pixels"
  VERBATIM)
add_library(tessmora_window_icon STATIC ${windowIconSource})
target_include_directories(tessmora_window_icon PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
