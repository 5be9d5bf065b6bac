#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assets/serve.h"
#include "engine_environment.h"
#include "services/native_services.h"
#include "shell_config.h"

namespace tessmora::platform {

// What the shell places into the main frame of its pages at document start, before any script of the page runs.
struct PageScripts {
    // The desktop-shell flag and the IPC bridge for a page with this key, told why the studio is loaded again
    // ("crashed" or "memory") when it is.
    std::function<std::string(std::string_view key, std::optional<std::string_view> restart)> start;
    std::string dragEvents;  // the page's side of file drags
};

// How the event loop ended: the window was closed (or the user quit), or the studio's web content could not be
// kept running and the user was told so.
enum class RunEnd { closed, webContentStopped };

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
