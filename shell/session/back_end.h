#pragma once

#include <expected>
#include <functional>
#include <string>

#include "recovery/stop_report.h"

namespace tessmora::session {

// What the session asks of a window system: it decides, a back end carries it out with its own window, web view
// and event loop, and reports its events back (Session's operations).
class BackEnd {
  public:
    virtual ~BackEnd() = default;

    // Whether the sandbox of the web content process can start on this system; the error says what failed.
    virtual std::expected<void, std::string> checkWebContentSandbox() = 0;

    // Creates and shows the main window, whose view starts loading the studio with these scripts in place for its
    // pages; the error says why the window or its view could not be created.
    virtual std::expected<void, std::string> openMainWindow(const std::string& startScript,
                                                            const std::string& dragScript) = 0;

    // Puts these scripts in place of the earlier ones and loads the studio again in the main window.
    virtual void loadStudio(const std::string& startScript, const std::string& dragScript) = 0;

    // Closes every save dialog that is open, each answered as cancelled.
    virtual void closeSaveDialogs() = 0;

    // Shows the report in a modal dialog over the main window, or on its own when there is none; `closed` runs once
    // the user has closed it.
    virtual void showStopDialog(const recovery::StopReport& report, std::function<void()> closed) = 0;

    // Closes the main window, which the back end then reports as closed.
    virtual void closeMainWindow() = 0;

    // Ends the event loop.
    virtual void endLoop() = 0;
};

}  // namespace tessmora::session
