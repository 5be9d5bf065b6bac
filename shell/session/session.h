#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drop/drop_registry.h"
#include "recovery/restart_budget.h"
#include "recovery/stop_report.h"
#include "session/back_end.h"

namespace tessmora::session {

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

// Why the web content process ended, as the window system tells it.
enum class WebProcessEnd { byTheApi, crashed, outOfMemory };

// What a session is given by the rest of the shell.
struct SessionSetup {
    PageScripts pageScripts;
    std::string launchKey;  // the first page's
    // Gives the next page a new key and closes what the page that ended had open (NativeServices::startNewPage).
    std::function<std::expected<std::string, std::string>()> startNewPage;
    std::shared_ptr<drop::DropRegistry> drops;
    std::vector<std::string> languages;  // the system's, which the stop dialog speaks
    // Set when a folder of the program's cannot be used safely, and no engine was set up.
    std::optional<std::string> unusableFolder;
    // Says on standard error why the studio's web content cannot be kept running, when the user is told so.
    std::function<void(std::string_view reason)> reportStop;
    std::function<recovery::RestartBudget::Clock::time_point()> now = recovery::RestartBudget::Clock::now;
};

// The life of the main window and its studio, from the event loop's first event to its end: when the window opens,
// what happens when the web content process ends, and when the user is told that the studio cannot be kept
// running. A back end reports its events here and carries out what the session asks.
class Session {
  public:
    Session(BackEnd& backEnd, SessionSetup setup);

    // The event loop's first event, and an automation session that wants a view to drive (the main window's):
    // opens the main window unless it is open, the session has stopped, or opening it failed. Whether it is open.
    bool ensureMainWindow();

    void webProcessEnded(WebProcessEnd end);

    // The main window is gone: nothing keeps the program running.
    void mainWindowClosed();

    // How the run ended, once the loop has; the error says why the main window could not be created.
    std::expected<RunEnd, std::string> end() const;

  private:
    void forgetThePage();
    void loadTheStudioAgain(std::string_view reason);
    void stop(recovery::StopCause cause, std::string_view reason);

    BackEnd& backEnd_;
    SessionSetup setup_;
    std::string key_;
    recovery::RestartBudget restarts_;
    bool windowOpen_ = false;
    std::optional<std::string> setupError_;
    bool stopped_ = false;
};

}  // namespace tessmora::session
