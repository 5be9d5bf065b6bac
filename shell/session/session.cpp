#include "session/session.h"

#include "bridge_contract.h"

namespace tessmora::session {

Session::Session(BackEnd& backEnd, SessionSetup setup)
    : backEnd_(backEnd), setup_(std::move(setup)), key_(std::move(setup_.launchKey)) {}

bool Session::ensureMainWindow() {
    if (windowOpen_ || setupError_ || stopped_) return windowOpen_;
    // No engine was set up: its files would have gone where others could plant what it opens.
    if (setup_.unusableFolder) {
        stop(recovery::StopCause::folder, *setup_.unusableFolder);
        return false;
    }
    // The web view ends the whole program when its sandbox fails to start, and web content never runs outside one:
    // so the sandbox is tried first, and the user told what to do when it cannot start.
    if (auto sandbox = backEnd_.checkWebContentSandbox(); !sandbox) {
        stop(recovery::StopCause::noSandbox, sandbox.error());
        return false;
    }
    auto opened = backEnd_.openMainWindow(setup_.pageScripts.start(key_, std::nullopt), setup_.pageScripts.dragEvents);
    if (!opened) {
        setupError_ = opened.error();
        backEnd_.endLoop();
        return false;
    }
    windowOpen_ = true;
    return true;
}

void Session::webProcessEnded(WebProcessEnd end) {
    if (end == WebProcessEnd::byTheApi) return;  // the view is closing
    const bool memory = end == WebProcessEnd::outOfMemory;
    forgetThePage();
    if (!restarts_.allowsRestartAfterEndAt(setup_.now())) {
        stop(memory ? recovery::StopCause::memory : recovery::StopCause::crashed,
             memory ? "the web content ran out of memory three times within a minute"
                    : "the web content stopped three times within a minute");
        return;
    }
    loadTheStudioAgain(memory ? contract::restartAfterMemory : contract::restartAfterCrash);
}

// Whatever the page that ended had under way is refused: its dialog closes as cancelled, its dropped files become
// unreadable, its streamed files close, and its key is worth nothing from now on.
void Session::forgetThePage() {
    setup_.drops->close();
    backEnd_.closeSaveDialogs();
    auto key = setup_.startNewPage();
    if (!key) {
        stop(recovery::StopCause::crashed, key.error());
        return;
    }
    key_ = std::move(*key);
}

void Session::loadTheStudioAgain(std::string_view reason) {
    if (stopped_ || !windowOpen_) return;
    backEnd_.loadStudio(setup_.pageScripts.start(key_, reason), setup_.pageScripts.dragEvents);
}

// The studio cannot be kept running: the user is told why, and the program ends when the dialog is closed.
void Session::stop(recovery::StopCause cause, std::string_view reason) {
    if (stopped_) return;
    stopped_ = true;
    setup_.reportStop(reason);
    backEnd_.showStopDialog(recovery::stopReport(cause, reason, setup_.languages), [this] {
        if (windowOpen_) {
            backEnd_.closeMainWindow();  // its closing ends the loop
        } else {
            backEnd_.endLoop();
        }
    });
}

void Session::mainWindowClosed() {
    windowOpen_ = false;
    backEnd_.endLoop();
}

std::expected<RunEnd, std::string> Session::end() const {
    if (setupError_) return std::unexpected(*setupError_);
    return stopped_ ? RunEnd::webContentStopped : RunEnd::closed;
}

}  // namespace tessmora::session
