#include "services/native_services.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

constexpr std::string_view appOrigin = "tessmora://localhost";

// Stands in for the user at the native dialog: answers with the next prepared path, or cancels.
struct DialogAnswers {
    std::optional<std::string> next;
    int shown = 0;

    SaveDialogRunner runner() {
        return [this](const SaveDialogOptions&) {
            ++shown;
            return next;
        };
    }
};

class NativeServicesTest : public testing::Test {
  protected:
    NativeServices makeServices() { return NativeServices(key, std::string(appOrigin)); }

    CommandResult send(NativeServices& services, const CommandRequest& request) {
        return services.handle(request, dialog.runner());
    }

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

    const std::string key = "feedbeeffeedbeeffeedbeeffeedbeef";
    test_support::TempFolder folder;
    DialogAnswers dialog;
};

TEST_F(NativeServicesTest, WritesOnlyWhatTheDialogReturnedDuringThisRun) {
    const auto chosen = folder.path() / "out.zip";
    NativeServices services = makeServices();
    EXPECT_EQ(send(services, writeFrom(chosen, "early")).error(), "forbidden path: " + chosen.string());

    dialog.next = chosen.string();
    const auto saved = send(services, fromPage(commands::save, R"({"options":{"defaultPath":"out.zip"}})"));
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(saved->body, nlohmann::json(chosen.string()).dump());
    ASSERT_TRUE(send(services, writeFrom(chosen, "archive")).has_value());
    EXPECT_EQ(readText(chosen), "archive");

    // A new launch starts with an empty scope.
    NativeServices restarted = makeServices();
    EXPECT_EQ(send(restarted, writeFrom(chosen, "later")).error(), "forbidden path: " + chosen.string());
    EXPECT_EQ(readText(chosen), "archive");
}

TEST_F(NativeServicesTest, RefusedRequestsChangeNothing) {
    const auto chosen = folder.path() / "out.zip";
    NativeServices services = makeServices();
    dialog.next = chosen.string();

    CommandRequest wrongKeySave = fromPage(commands::save, "{}");
    setHeader(wrongKeySave, "tessmora-ipc-key", "feedbeef");
    EXPECT_EQ(send(services, wrongKeySave).error(), "refused: wrong launch key");
    CommandRequest foreignSave = fromPage(commands::save, "{}");
    setHeader(foreignSave, "origin", "https://example.com");
    EXPECT_EQ(send(services, foreignSave).error(), "refused: not local content");
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(send(services, writeFrom(chosen, "x")).error(), "forbidden path: " + chosen.string());

    ASSERT_TRUE(send(services, fromPage(commands::save, "{}")).has_value());
    CommandRequest wrongKeyWrite = writeFrom(chosen, "x");
    wrongKeyWrite.headers.erase("tessmora-ipc-key");
    EXPECT_EQ(send(services, wrongKeyWrite).error(), "refused: no launch key");
    EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST_F(NativeServicesTest, ReadingIsNoCommand) {
    writeText(folder.path() / "secret.txt", "secret");
    NativeServices services = makeServices();
    CommandRequest read = fromPage("fs/read-file", R"({"path":")" + (folder.path() / "secret.txt").string() + "\"}");
    const auto result = send(services, read);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "refused: command fs/read-file not allowed for window main");
}

TEST_F(NativeServicesTest, CancelledSaveRepliesNull) {
    NativeServices services = makeServices();
    const auto result = send(services, fromPage(commands::save, "{}"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->body, "null");
    EXPECT_EQ(dialog.shown, 1);
}

}  // namespace
}  // namespace tessmora::services
