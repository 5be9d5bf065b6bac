/*
 * Holds the one configuration of the program as a compile-time constant and joins the page's
 * addresses from its parts. Two macros choose between variants when this is compiled: NDEBUG turns
 * the developer tools off, and TESSMORA_DEVELOPMENT_SERVER moves the page to another origin.
 */
#include "shell_config.h"

#include "package_info.h"

namespace tessmora {

std::string ShellConfig::appOrigin() const { return std::string(appScheme) + "://" + std::string(appHost); }

std::string ShellConfig::pageOrigin() const {
    return developmentServer.empty() ? appOrigin() : std::string(developmentServer);
}

std::string ShellConfig::startAddress() const { return pageOrigin() + "/" + std::string(mainWindow.startPage); }

const ShellConfig& shellConfig() {
    // Static, so the returned reference stays valid for the whole run. Designated initializers
    // must follow the order in which the header declares the members.
    static constexpr ShellConfig config{
        .productName = "Tessmora",
        .version = packageVersion,
        .description = packageDescription,
        .identifier = applicationId,
        .windowIconSize = icons::windowIconSize,
        .windowIcon = icons::windowIconPixels,
        .windowIconSet = icons::windowIconSet,
        .mainWindow =
            {
                .label = "main",
                .startPage = "index.html",
                .title = "Tessmora",
                .initialSize = {1120, 810},
                .minimumSize = {360, 520},
                .resizable = true,
                .background = {3, 9, 14, 255},
            },
        // The page reaches the shell through the ipc: scheme, so no HTTP endpoint appears in connect-src.
        .contentSecurityPolicy =
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
            "img-src 'self' blob:; worker-src 'self'; connect-src 'self' ipc:; "
            "object-src 'none'; base-uri 'none'; form-action 'none'",
        .appScheme = "tessmora",
        .appHost = "localhost",
#ifdef NDEBUG
        .developerTools = false,
#else
        .developerTools = true,
#endif
#ifdef TESSMORA_DEVELOPMENT_SERVER
        .developmentServer = TESSMORA_DEVELOPMENT_SERVER,
#else
        .developmentServer = "",
#endif
    };
    return config;
}

}  // namespace tessmora
