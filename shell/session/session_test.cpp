/*
 * Drives a Session through opening its window, ends of the web content process, stops and closing,
 * over a back end that opens nothing and writes down what it is asked. A test sets the outcomes it
 * wants on the fixture, builds the Session from setup(), sends it events and compares the recorded
 * calls in order. The back end, the drop registry and the clock belong to the fixture, so a test
 * can look at them while the session runs. Time moves where a test adds to it, so the one-minute
 * restart limit is tested without waiting.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bridge_contract.h"

namespace tessmora::session {
namespace {

using recovery::StopCause;
using std::chrono::seconds;

const std::vector<std::string> languages{"en-GB"};

// Writes down each call, with the scripts of a page it opens or loads and the report of a stop dialog.
class RecordingBackEnd final : public BackEnd {
  public:
    // Both results start as success, since a default std::expected<void, …> holds a value; a test
    // assigns std::unexpected to make that step fail.
    std::expected<void, std::string> sandbox;
    std::expected<void, std::string> window;
    std::vector<std::string> calls;
    std::vector<std::string> startScripts;
    std::vector<recovery::StopReport> stopReports;
    // Kept instead of called, so the test decides when the dialog closes. Empty until
    // showStopDialog has run; calling it before that throws std::bad_function_call.
    std::function<void()> closeStopDialog;

    std::expected<void, std::string> checkWebContentSandbox() override {
        calls.push_back("checkWebContentSandbox");
        return sandbox;
    }
    std::expected<void, std::string> openMainWindow(const std::string& startScript,
                                                    const std::string& dragScript) override {
        calls.push_back("openMainWindow " + dragScript);
        startScripts.push_back(startScript);
        return window;
    }
    void loadStudio(const std::string& startScript, const std::string& dragScript) override {
        calls.push_back("loadStudio " + dragScript);
        startScripts.push_back(startScript);
    }
    void closeSaveDialogs() override { calls.push_back("closeSaveDialogs"); }
    void showStopDialog(const recovery::StopReport& report, std::function<void()> closed) override {
        calls.push_back("showStopDialog");
        stopReports.push_back(report);
        closeStopDialog = std::move(closed);
    }
    void closeMainWindow() override { calls.push_back("closeMainWindow"); }
    void endLoop() override { calls.push_back("endLoop"); }
};

// A session over a recording back end, with keys key-1, key-2, … and a clock the test moves.
class SessionTest : public testing::Test {
  protected:
    // Reads unusableFolder when called, so a test sets that first. The lambdas read
    // rotationFailure and now at each call, so those may change while a session runs.
    SessionSetup setup() {
        // A page loaded without a restart reason shows as a dash: "start key-1 -".
        return {.pageScripts = {[](std::string_view key, std::optional<std::string_view> restart) {
                                    return "start " + std::string(key) + " " + std::string(restart.value_or("-"));
                                },
                                "drag"},
                .launchKey = "key-1",
                .startNewPage = [this]() -> std::expected<std::string, std::string> {
                    // A failure returns before the count moves, so keysMade counts only keys
                    // handed out.
                    if (rotationFailure) return std::unexpected(*rotationFailure);
                    // The launch key is key-1, so the first call raises keysMade to 1 and gives
                    // key-2.
                    return "key-" + std::to_string(++keysMade + 1);
                },
                .drops = drops,
                .languages = languages,
                .unusableFolder = unusableFolder,
                .reportStop = [this](std::string_view reason) { reported.emplace_back(reason); },
                .now = [this] { return now; }};
    }

    // A drop the page has not read yet.
    void holdADrop() {
        ASSERT_TRUE(drops->open({}));
        // True while the drop is held, false once it has been closed; the tests below ask again to
        // see what became of it.
        ASSERT_TRUE(drops->closeIfIdle());
    }

    RecordingBackEnd backEnd;
    // Shared with the session through setup(), so what the session closes shows here.
    std::shared_ptr<drop::DropRegistry> drops =
        std::make_shared<drop::DropRegistry>("tessmora://localhost", [this] { return now; });
    std::optional<std::string> unusableFolder;
    std::optional<std::string> rotationFailure;
    int keysMade = 0;
    std::vector<std::string> reported;
    recovery::RestartBudget::Clock::time_point now{};
};

TEST_F(SessionTest, TheFirstEventOpensTheMainWindowWithTheStartScriptCarryingTheLaunchKey) {
    Session session(backEnd, setup());
    EXPECT_TRUE(session.ensureMainWindow());
    EXPECT_EQ(backEnd.calls, (std::vector<std::string>{"checkWebContentSandbox", "openMainWindow drag"}));
    EXPECT_EQ(backEnd.startScripts, std::vector<std::string>{"start key-1 -"});
    // An automation session drives that window's view.
    EXPECT_TRUE(session.ensureMainWindow());
    // The second call answers true for the window already opened and asks the back end for
    // nothing.
    EXPECT_EQ(backEnd.calls.size(), 2u);
}

TEST_F(SessionTest, AnUnusableProgramFolderStopsBeforeTheSandboxIsTried) {
    unusableFolder = "/home/ada/.cache/studio is a link";
    Session session(backEnd, setup());
    EXPECT_FALSE(session.ensureMainWindow());
    // No checkWebContentSandbox in the list: the folder is looked at first.
    EXPECT_EQ(backEnd.calls, std::vector<std::string>{"showStopDialog"});
    EXPECT_EQ(backEnd.stopReports,
              std::vector{recovery::stopReport(StopCause::folder, "/home/ada/.cache/studio is a link", languages)});
    EXPECT_EQ(reported, std::vector<std::string>{"/home/ada/.cache/studio is a link"});
}

TEST_F(SessionTest, ASandboxThatCannotStartStopsAndNoWindowOpens) {
    backEnd.sandbox = std::unexpected("bwrap: No permissions to create a new namespace");
    Session session(backEnd, setup());
    EXPECT_FALSE(session.ensureMainWindow());
    EXPECT_EQ(backEnd.calls, (std::vector<std::string>{"checkWebContentSandbox", "showStopDialog"}));
    EXPECT_EQ(backEnd.stopReports,
              std::vector{recovery::stopReport(StopCause::noSandbox, "bwrap: No permissions to create a new namespace",
                                               languages)});
    // A stopped session opens no window, for an automation session either.
    EXPECT_FALSE(session.ensureMainWindow());
    EXPECT_EQ(backEnd.calls.size(), 2u);
    // Without a window, closing the dialog ends the loop.
    backEnd.closeStopDialog();
    EXPECT_EQ(backEnd.calls.back(), "endLoop");
    EXPECT_EQ(session.end(), RunEnd::webContentStopped);
}

TEST_F(SessionTest, AWindowThatCannotBeCreatedEndsTheRunWithWhy) {
    backEnd.window = std::unexpected("the web view could not be created");
    Session session(backEnd, setup());
    EXPECT_FALSE(session.ensureMainWindow());
    // A failed opening shows no stop dialog; it ends the loop directly, and end() carries the back
    // end's text as its error.
    EXPECT_EQ(backEnd.calls.back(), "endLoop");
    EXPECT_FALSE(session.ensureMainWindow());
    // The three are checkWebContentSandbox, openMainWindow and endLoop.
    EXPECT_EQ(backEnd.calls.size(), 3u) << "no second try";
    EXPECT_EQ(session.end(), std::unexpected<std::string>("the web view could not be created"));
}

// One way the web content process can end, with what the session must pass on for it: the reason
// given to the reloaded page, and the cause and text of the stop at the third end.
struct EndCase {
    const char* name;
    WebProcessEnd end;
    std::string_view restartReason;
    StopCause cause;
    std::string_view stopReason;
    // GoogleTest finds this by argument-dependent lookup and prints the name in failures instead
    // of the object's bytes.
    friend void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
};

class WebProcessEndTest : public SessionTest, public testing::WithParamInterface<EndCase> {
  protected:
    // Three ends of the web content process: 30 seconds apart, the third `lastGap` after the second.
    void endThreeTimes(Session& session, seconds lastGap) {
        // With a lastGap of 29 the ends fall at 0, 30 and 59 seconds; with 30, at 0, 30 and 60.
        session.webProcessEnded(GetParam().end);
        now += seconds(30);
        session.webProcessEnded(GetParam().end);
        now += lastGap;
        session.webProcessEnded(GetParam().end);
    }
};

INSTANTIATE_TEST_SUITE_P(
    SessionTest, WebProcessEndTest,
    testing::Values(EndCase{"crash", WebProcessEnd::crashed, contract::restartAfterCrash, StopCause::crashed,
                            "the web content stopped three times within a minute"},
                    EndCase{"memory", WebProcessEnd::outOfMemory, contract::restartAfterMemory, StopCause::memory,
                            "the web content ran out of memory three times within a minute"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_P(WebProcessEndTest, ForgetsThePageAndLoadsTheStudioAgainWithANewKeyAndTheReason) {
    Session session(backEnd, setup());
    session.ensureMainWindow();
    holdADrop();
    // Forgets the calls of the opening, so the list below holds only what the end caused.
    backEnd.calls.clear();
    session.webProcessEnded(GetParam().end);
    EXPECT_FALSE(drops->closeIfIdle()) << "the drop of the page that ended is closed";
    EXPECT_EQ(backEnd.calls, (std::vector<std::string>{"closeSaveDialogs", "loadStudio drag"}));
    EXPECT_EQ(backEnd.startScripts.back(), "start key-2 " + std::string(GetParam().restartReason));
    EXPECT_TRUE(reported.empty());
}

TEST_P(WebProcessEndTest, TheThirdEndWithinAMinuteStopsWithItsCause) {
    Session session(backEnd, setup());
    session.ensureMainWindow();
    // At 59 seconds the first end still counts, which makes this the third within the minute.
    endThreeTimes(session, seconds(29));
    EXPECT_EQ(backEnd.calls.back(), "showStopDialog");
    EXPECT_EQ(backEnd.stopReports,
              std::vector{recovery::stopReport(GetParam().cause, GetParam().stopReason, languages)});
    EXPECT_EQ(reported, std::vector<std::string>{std::string(GetParam().stopReason)});
}

TEST_P(WebProcessEndTest, AThirdEndAfterAMinuteLoadsTheStudioAgain) {
    Session session(backEnd, setup());
    session.ensureMainWindow();
    // At exactly 60 seconds the first end no longer counts, which leaves two within the minute.
    endThreeTimes(session, seconds(30));
    EXPECT_EQ(backEnd.calls.back(), "loadStudio drag");
    // The three reloads took key-2, key-3 and key-4: each page gets a key of its own.
    EXPECT_EQ(backEnd.startScripts.back(), "start key-4 " + std::string(GetParam().restartReason));
    EXPECT_TRUE(backEnd.stopReports.empty());
}

TEST_F(SessionTest, AnEndByTheApiChangesNothing) {
    Session session(backEnd, setup());
    session.ensureMainWindow();
    holdADrop();
    backEnd.calls.clear();
    session.webProcessEnded(WebProcessEnd::byTheApi);
    EXPECT_TRUE(backEnd.calls.empty());
    // No key was asked for, so the page keeps key-1, and its drop is still held.
    EXPECT_EQ(keysMade, 0);
    EXPECT_TRUE(drops->closeIfIdle());
}

// Here the first end already stops the session, whatever the restart limit would allow, because
// the studio is not loaded without a new key. The cause stays that of the process's end; the
// reason tells of the key.
TEST_F(SessionTest, AKeyThatCannotBeRotatedStopsInsteadOfLoadingTheStudio) {
    rotationFailure = "no random bytes from the system: Function not implemented";
    Session session(backEnd, setup());
    session.ensureMainWindow();
    backEnd.calls.clear();
    session.webProcessEnded(WebProcessEnd::crashed);
    EXPECT_EQ(backEnd.calls, (std::vector<std::string>{"closeSaveDialogs", "showStopDialog"}));
    EXPECT_EQ(backEnd.stopReports, std::vector{recovery::stopReport(StopCause::crashed, *rotationFailure, languages)});
    EXPECT_EQ(reported, std::vector<std::string>{*rotationFailure});
}

TEST_F(SessionTest, ClosingTheStopDialogClosesTheWindowWhoseClosingEndsTheRun) {
    // Makes the first end stop the session, so the clock need not move.
    rotationFailure = "no random bytes";
    Session session(backEnd, setup());
    session.ensureMainWindow();
    session.webProcessEnded(WebProcessEnd::outOfMemory);
    // A stopped session is told once: later ends show no second dialog.
    session.webProcessEnded(WebProcessEnd::crashed);
    EXPECT_EQ(backEnd.stopReports.size(), 1u);
    EXPECT_EQ(reported.size(), 1u);
    backEnd.calls.clear();
    backEnd.closeStopDialog();
    // With a window open, closing the dialog only asks for the window to close. The loop ends once
    // mainWindowClosed() is called, which the test does itself because the recording back end does
    // not.
    EXPECT_EQ(backEnd.calls, std::vector<std::string>{"closeMainWindow"});
    session.mainWindowClosed();
    EXPECT_EQ(backEnd.calls.back(), "endLoop");
    EXPECT_EQ(session.end(), RunEnd::webContentStopped);
}

TEST_F(SessionTest, TheWindowClosedByTheUserEndsTheRunAsClosed) {
    Session session(backEnd, setup());
    session.ensureMainWindow();
    // A restart before the closing leaves the result alone: end() is closed, not
    // webContentStopped.
    session.webProcessEnded(WebProcessEnd::crashed);
    session.mainWindowClosed();
    EXPECT_EQ(backEnd.calls.back(), "endLoop");
    backEnd.calls.clear();
    session.webProcessEnded(WebProcessEnd::crashed);
    EXPECT_EQ(backEnd.calls, std::vector<std::string>{"closeSaveDialogs"}) << "no studio is loaded without its window";
    EXPECT_EQ(session.end(), RunEnd::closed);
}

}  // namespace
}  // namespace tessmora::session
