#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "assets/serve.h"
#include "engine_environment.h"
#include "services/native_services.h"
#include "session/session.h"
#include "shell_config.h"

namespace tessmora::platform {

// The session defines what its pages get and how its run ends; the entry knows them by these names.
using session::PageScripts;
using session::RunEnd;

// What the window system needs from the rest of the shell. Everything here is plain C++; a back end converts it
// into its own window, web view and event loop.
struct AppSpec {
    const ShellConfig& config;
    // Answers one app-scheme request from its address; called on worker threads, in parallel.
    std::function<assets::AssetResponse(std::string_view address)> serveAppScheme;
    PageScripts pageScripts;
    // Answers the page's commands; shared with requests still running on workers.
    std::shared_ptr<services::NativeServices> nativeServices;
    // Only the test build lets a WebDriver take over the web view.
    bool allowAutomation;
    // Which of the engine's own environment variables may stay.
    EngineAccess engineAccess;
    // Says on standard error why the studio's web content cannot be kept running, when the user is told so.
    std::function<void(std::string_view reason)> reportStop;
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    // Runs the event loop on the calling (main) thread until the last window closes or the user quits. The main
    // window is created on the loop's first event; the error says why it or its web view could not be created.
    virtual std::expected<RunEnd, std::string> run() = 0;
};

// Sets up the event loop and the web view engine; the error describes why that was impossible (no display).
std::expected<std::unique_ptr<WindowSystem>, std::string> createWindowSystem(AppSpec appSpec);

}  // namespace tessmora::platform
