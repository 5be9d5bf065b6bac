// Program entry: builds the generated context, sets up the window system and runs it until the window closes.
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "assets/embedded_asset_set.h"
#include "assets/page_scripts.h"
#include "assets/serve.h"
#include "context_thread.h"
#include "platform/window_system.h"
#include "services/launch_key.h"
#include "services/native_services.h"
#include "shell_config.h"

namespace {

constexpr int startFailureStatus = 101;

int fail(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    return startFailureStatus;
}

// The program takes no options. Only the test build looks at its arguments: WebKitWebDriver starts it with
// "--automation" when a session wants to drive it.
bool automationRequested([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef TESSMORA_AUTOMATION_BUILD
    for (int index = 1; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--automation") return true;
    }
#endif
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessmora;

    // Started by root, the engine's sandbox keeps root's rights for web content: bubblewrap keeps a root caller's
    // capabilities, and root owns the files that the sandbox shows (/etc/shadow among them).
    if (::getuid() == 0 || ::geteuid() == 0) {
        return fail(
            "Tessmora does not run as root, whose rights its web content would keep: start it as an "
            "ordinary user");
    }

    const ShellConfig* config = nullptr;
    const assets::EmbeddedAssetSet* assetSet = nullptr;
    const assets::EmbeddedAssetSet* pageScripts = nullptr;
    const auto context = runOnThreadWithStack(contextStackSize, [&] {
        config = &shellConfig();
        assetSet = &assets::embeddedAssetSet();
        pageScripts = &assets::pageScriptSet();
    });
    if (!context) {
        if (context.error() == ThreadFailure::notCreated) return fail("unable to create thread with 8MiB stack");
        return fail("Tessmora: building the generated context failed");
    }

    // Requests may still be answered on worker threads while the process ends, so the server owns what it uses.
    auto serve = [set = assetSet, policy = config->contentSecurityPolicy,
                  origin = config->appOrigin()](std::string_view address) {
        return assets::serveAsset({*set, policy, origin}, address);
    };
    // A fresh key at each launch: only the page's start-up script knows it, so only that page can send commands.
    auto launchKey = services::makeLaunchKey();
    if (!launchKey) return fail("Tessmora could not start: " + launchKey.error());
    const std::string_view label = config->mainWindow.label;
    const bool automation = automationRequested(argc, argv);
    const EngineAccess engineAccess = config->developerTools ? EngineAccess::developer
                                      : automation           ? EngineAccess::automation
                                                             : EngineAccess::closed;
    // Checked once here: later pages get the same script with other values.
    if (auto checked = assets::startScript(*pageScripts, {label, label, *launchKey, std::nullopt}); !checked) {
        return fail("Tessmora could not start: " + checked.error());
    }
    auto startScript = [pageScripts, label](std::string_view key, std::optional<std::string_view> restart) {
        return assets::startScript(*pageScripts, {label, label, key, restart}).value();
    };
    auto dragEventScript = assets::dragEventScript(*pageScripts);
    if (!dragEventScript) return fail("Tessmora could not start: " + dragEventScript.error());
    auto windowSystem = platform::createWindowSystem({
        .config = *config,
        .serveAppScheme = std::move(serve),
        .pageScripts = {std::move(startScript), std::move(*dragEventScript)},
        .nativeServices = std::make_shared<services::NativeServices>(*launchKey, config->pageOrigin()),
        .allowAutomation = automation,
        .engineAccess = engineAccess,
        .reportStop = [](std::string_view reason) { fail("Tessmora stopped: " + std::string(reason)); },
    });
    if (!windowSystem) return fail("Tessmora could not start: " + windowSystem.error());

    const auto ran = (*windowSystem)->run();
    if (!ran) return fail("Failed to setup app: " + ran.error());
    return *ran == platform::RunEnd::closed ? 0 : startFailureStatus;
}
