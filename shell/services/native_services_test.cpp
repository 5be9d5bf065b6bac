#include "services/native_services.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

constexpr std::string_view appOrigin = "tessmora://localhost";

// Stands in for the user at the native dialog: answers at once with the next prepared path, or cancels; or, with
// `waiting`, keeps the answer until the test gives it.
struct DialogAnswers {
    // Empty means that the user cancels. The value is not used up, so later saves get the same
    // answer until a test changes it.
    std::optional<std::string> next;
    int shown = 0;
    bool waiting = false;
    // Filled only while waiting is set. The test calls it with a path to finish the save that is
    // still open.
    SaveDialogAnswer pending;

    // The returned function points back to this object, which must outlive every dialog started
    // with it.
    SaveDialogRunner runner() {
        return [this](const SaveDialogOptions&, SaveDialogAnswer answer) {
            ++shown;
            if (waiting) {
                pending = std::move(answer);
            } else {
                answer(next);
            }
        };
    }
};

// Collects the reply of one command.
struct Replies {
    // A list rather than a single value, so that a missing or a second reply can be told from
    // exactly one.
    std::vector<CommandResult> received;
    CommandReplyHandler handler() {
        return [this](CommandResult result) { received.push_back(std::move(result)); };
    }
};

class NativeServicesTest : public testing::Test {
  protected:
    // The service holds mutexes and cannot be moved; returning it this way builds it directly in
    // the caller's variable. Each call gives a fresh instance with the same key, like a new launch
    // with nothing in its scope.
    NativeServices makeServices() { return NativeServices(key, std::string(appOrigin)); }

    // For commands that reply before handle returns.
    CommandResult send(NativeServices& services, const CommandRequest& request) {
        // Lives only as long as this call, and the handler points to it. A save that is left
        // waiting for its dialog must therefore not be sent this way.
        Replies replies;
        services.handle(request, dialog.runner(), replies.handler());
        EXPECT_EQ(replies.received.size(), 1u);
        // The count was checked above without stopping the test, so an empty list still has to
        // give a result here instead of being read.
        return replies.received.empty() ? std::unexpected("no reply") : std::move(replies.received.front());
    }

    // Builds a request that passes the permission check if its command is allowed. Tests change
    // one field at a time, so a refusal can be traced to that field.
    CommandRequest fromPage(std::string_view command, std::string_view body) const {
        CommandRequest request;
        request.command = std::string(command);
        request.body = bytesOf(body);
        request.windowLabel = "main";
        request.pageAddress = "tessmora://localhost/index.html";
        setHeader(request, "Origin", std::string(appOrigin));
        setHeader(request, "Tessmora-IPC-Key", key);
        return request;
    }

    CommandRequest writeFrom(const std::filesystem::path& path, std::string_view bytes) const {
        CommandRequest request = fromPage(commands::writeFile, bytes);
        setHeader(request, "path", path.string());
        setHeader(request, "options", "undefined");
        return request;
    }

    // Used both for the service and for the request header, so the two match unless a test changes
    // the header.
    const std::string key = "feedbeeffeedbeeffeedbeeffeedbeef";
    test_support::TempFolder folder;
    DialogAnswers dialog;
};

TEST_F(NativeServicesTest, WritesOnlyWhatTheDialogReturnedDuringThisRun) {
    const auto chosen = folder.path() / "out.zip";
    NativeServices services = makeServices();
    // Nothing has been chosen yet, so even a request with the right key is refused for its path.
    EXPECT_EQ(send(services, writeFrom(chosen, "early")).error(), "forbidden path: " + chosen.string());

    dialog.next = chosen.string();
    const auto saved = send(services, fromPage(commands::save, R"({"options":{"defaultPath":"out.zip"}})"));
    ASSERT_TRUE(saved.has_value()) << saved.error();
    // The reply is a JSON string, so the path comes back in quotes and escaped where JSON needs
    // it.
    EXPECT_EQ(saved->body, nlohmann::json(chosen.string()).dump());
    ASSERT_TRUE(send(services, writeFrom(chosen, "archive")).has_value());
    EXPECT_EQ(readText(chosen), "archive");

    // A new launch starts with an empty scope.
    NativeServices restarted = makeServices();
    // The file exists by now and was written by the earlier instance, yet neither fact counts: the
    // scope holds what this instance's dialog returned.
    EXPECT_EQ(send(restarted, writeFrom(chosen, "later")).error(), "forbidden path: " + chosen.string());
    EXPECT_EQ(readText(chosen), "archive");
}

TEST_F(NativeServicesTest, RefusedRequestsChangeNothing) {
    const auto chosen = folder.path() / "out.zip";
    NativeServices services = makeServices();
    dialog.next = chosen.string();

    CommandRequest wrongKeySave = fromPage(commands::save, "{}");
    // Replaces the key that fromPage set as "Tessmora-IPC-Key"; the case of a header's name makes
    // no difference here.
    setHeader(wrongKeySave, "tessmora-ipc-key", "feedbeef");
    EXPECT_EQ(send(services, wrongKeySave).error(), "refused: wrong launch key");
    CommandRequest foreignSave = fromPage(commands::save, "{}");
    setHeader(foreignSave, "origin", "https://example.com");
    EXPECT_EQ(send(services, foreignSave).error(), "refused: not local content");
    // An answer was prepared, so a dialog shown by mistake would have returned the path and let
    // the next write through. The count and the refused write together show that neither happened.
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(send(services, writeFrom(chosen, "x")).error(), "forbidden path: " + chosen.string());

    // Puts the path in the scope, which leaves the missing key as the only reason to refuse the
    // write that follows.
    ASSERT_TRUE(send(services, fromPage(commands::save, "{}")).has_value());
    CommandRequest wrongKeyWrite = writeFrom(chosen, "x");
    wrongKeyWrite.headers.erase("tessmora-ipc-key");
    EXPECT_EQ(send(services, wrongKeyWrite).error(), "refused: no launch key");
    EXPECT_FALSE(std::filesystem::exists(chosen));
}

// The file exists and the request carries the right key, so the refusal comes from the command's
// name alone.
TEST_F(NativeServicesTest, ReadingIsNoCommand) {
    writeText(folder.path() / "secret.txt", "secret");
    NativeServices services = makeServices();
    CommandRequest read = fromPage("fs/read-file", R"({"path":")" + (folder.path() / "secret.txt").string() + "\"}");
    const auto result = send(services, read);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "refused: command fs/read-file not allowed for window main");
}

// With no answer prepared the dialog reports a cancel. That is a successful reply holding JSON
// null, not an error, so the page can tell it from a failure.
TEST_F(NativeServicesTest, CancelledSaveRepliesNull) {
    NativeServices services = makeServices();
    const auto result = send(services, fromPage(commands::save, "{}"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->body, "null");
    EXPECT_EQ(dialog.shown, 1);
}

TEST_F(NativeServicesTest, AWindowHasOneSaveDialogAtATimeAndNoThreadWaitsForIt) {
    const auto chosen = folder.path() / "out.zip";
    NativeServices services = makeServices();
    dialog.waiting = true;
    Replies first;
    // Called directly instead of through send, which expects a reply before handle returns.
    services.handle(fromPage(commands::save, "{}"), dialog.runner(), first.handler());
    EXPECT_TRUE(first.received.empty());  // handle returned while the dialog waits

    // Refused before the dialog runner is called, so the reply comes at once and the count of
    // shown dialogs stays at 1.
    const auto second = send(services, fromPage(commands::save, "{}"));
    EXPECT_EQ(second.error(), "save: a save dialog is already open for this window");
    EXPECT_EQ(dialog.shown, 1);
    CommandRequest otherWindow = fromPage(commands::save, "{}");
    otherWindow.windowLabel = "about";
    // This window fails the permission check, which runs before a dialog is claimed, so the
    // message is about the command and not about an open dialog.
    EXPECT_EQ(send(services, otherWindow).error(), "refused: command dialog/save not allowed for window about");

    // Answering runs the rest of the save within this call: the window's claim is released and
    // then the reply is delivered, so the result can be checked on the next line.
    dialog.pending(chosen.string());
    ASSERT_EQ(first.received.size(), 1u);
    ASSERT_TRUE(first.received[0].has_value()) << first.received[0].error();
    EXPECT_EQ(first.received[0]->body, nlohmann::json(chosen.string()).dump());

    // Answered: the window may ask again, and a malformed request frees the dialog for the next one.
    dialog.waiting = false;
    // The claim is made before the body is parsed. If the error path did not release it, the next
    // save would be told that a dialog is already open.
    EXPECT_FALSE(send(services, fromPage(commands::save, "not json")).has_value());
    EXPECT_TRUE(send(services, fromPage(commands::save, "{}")).has_value());
}

TEST_F(NativeServicesTest, AdmitsOnlyPermittedRequestsThatDeclareABodyTheCommandCarries) {
    NativeServices services = makeServices();
    // Builds a request as admit sees it before the body is read: a declared length and no bytes.
    const auto declaring = [&](std::string_view command, std::string length) {
        CommandRequest request = fromPage(command, "");
        request.body.clear();
        setHeader(request, "Tessmora-Body-Length", std::move(length));
        return request;
    };
    // The largest lengths these commands accept, 161 MiB for a file write and 64 KiB for a save;
    // one byte more is refused below. Zero is a valid length.
    EXPECT_EQ(services.admit(declaring(commands::writeFile, "168820736")), 168820736u);
    EXPECT_EQ(services.admit(declaring(commands::save, "65536")), 65536u);
    EXPECT_EQ(services.admit(declaring(commands::writeFile, "0")), 0u);

    struct Refusal {
        CommandRequest request;
        std::string reason;
    };
    CommandRequest keyless = declaring(commands::writeFile, "4");
    keyless.headers.erase("tessmora-ipc-key");
    CommandRequest undeclared = fromPage(commands::writeFile, "");
    // The long run of nines does not fit in 64 bits, yet it is reported as too large, with its
    // digits as sent, and not as malformed. Only plain decimal digits are accepted: an empty
    // value, a sign, a space, a list or a hexadecimal prefix is malformed.
    const std::vector<Refusal> refusals = {
        {keyless, "refused: no launch key"},
        {undeclared, "refused: no body length"},
        {declaring(commands::writeFile, "168820737"),
         "refused: a body of 168820737 bytes is more than fs/write-file carries"},
        {declaring(commands::write, "168820737"), "refused: a body of 168820737 bytes is more than fs/write carries"},
        {declaring(commands::save, "65537"), "refused: a body of 65537 bytes is more than dialog/save carries"},
        {declaring(commands::open, "65537"), "refused: a body of 65537 bytes is more than fs/open carries"},
        {declaring(commands::writeFile, "99999999999999999999999"),
         "refused: a body of 99999999999999999999999 bytes is more than fs/write-file carries"},
        {declaring(commands::writeFile, ""), "refused: malformed body length"},
        {declaring(commands::writeFile, "-1"), "refused: malformed body length"},
        {declaring(commands::writeFile, "+4"), "refused: malformed body length"},
        {declaring(commands::writeFile, " 4"), "refused: malformed body length"},
        {declaring(commands::writeFile, "4, 4"), "refused: malformed body length"},
        {declaring(commands::writeFile, "0x10"), "refused: malformed body length"},
    };
    for (const Refusal& refusal : refusals) EXPECT_EQ(services.admit(refusal.request).error(), refusal.reason);
}

// Calls handle without admit, so the body is measured by its real size. The save beforehand puts
// the path in the scope, so the size is what stops the write.
TEST_F(NativeServicesTest, ABodyAboveTheLimitIsRefusedEvenIfItGotThrough) {
    const auto chosen = folder.path() / "out.zip";
    NativeServices services = makeServices();
    dialog.next = chosen.string();
    ASSERT_TRUE(send(services, fromPage(commands::save, "{}")).has_value());
    CommandRequest large = writeFrom(chosen, "");
    // One byte above the limit of 168820736.
    large.body.resize(168820737);
    EXPECT_EQ(send(services, large).error(), "refused: the body is more than fs/write-file carries");
    EXPECT_FALSE(std::filesystem::exists(chosen));
}

}  // namespace
}  // namespace tessmora::services
