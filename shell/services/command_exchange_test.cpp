/*
 * Drives runAdmittedCommand with requests built as the page would send them and a reader that
 * counts its calls. The count shows whether a refusal came before or after the read, and the error
 * texts show which step refused. Calls within one test share the fixture's NativeServices, so a
 * path granted by a save can be written by a later request.
 */
#include "services/command_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

constexpr std::string_view appOrigin = "tessmora://localhost";
const std::string key = "feedbeeffeedbeeffeedbeeffeedbeef";

// The body as the page sent it, and how often the shell asked for it.
struct SentBody {
    std::vector<std::uint8_t> bytes;
    int reads = 0;

    // The returned reader points back to this object, which must outlive it. The call is counted
    // before the length check, so a refused read counts too.
    BodyReader reader() {
        return [this](std::span<std::uint8_t> into) -> std::expected<void, std::string> {
            ++reads;
            if (into.size() != bytes.size())
                return std::unexpected("refused: the body does not have its declared length");
            std::ranges::copy(bytes, into.begin());
            return {};
        };
    }
};

class CommandExchange : public testing::Test {
  protected:
    // Carries the same key and origin that the fixture gives NativeServices, so that a refusal
    // comes from what the test itself sets up.
    CommandRequest fromPage(std::string_view command) const {
        CommandRequest request;
        request.command = std::string(command);
        request.windowLabel = "main";
        request.pageAddress = "tessmora://localhost/index.html";
        setHeader(request, "Origin", std::string(appOrigin));
        setHeader(request, "Tessmora-IPC-Key", key);
        return request;
    }

    CommandRequest writeFileTo(const std::filesystem::path& path) const {
        CommandRequest request = fromPage(commands::writeFile);
        setHeader(request, "path", path.string());
        setHeader(request, "options", "undefined");
        return request;
    }

    // `bodyLength` is the declared length, separate from the size of `body.bytes` so that a test
    // can make them differ. Replies are collected in a list so that a second call would show.
    CommandResult run(CommandRequest request, std::uint64_t bodyLength) {
        std::vector<CommandResult> replies;
        runAdmittedCommand(services, std::move(request), bodyLength, body.reader(), noDialog(),
                           [&replies](CommandResult result) { replies.push_back(std::move(result)); });
        EXPECT_EQ(replies.size(), 1u);
        // EXPECT_EQ lets the test go on after a failure, so an empty list must be kept away from
        // front().
        return replies.empty() ? std::unexpected("no reply") : std::move(replies.front());
    }

    static SaveDialogRunner noDialog() {
        return [](const SaveDialogOptions&, SaveDialogAnswer answer) { answer(std::nullopt); };
    }

    test_support::TempFolder folder;
    NativeServices services{key, std::string(appOrigin)};
    SentBody body;
};

// Eight bodies of 160 MiB to a handle that was never opened were read whole, then refused.
TEST_F(CommandExchange, AWriteToAnUnknownHandleOrAnUngrantedPathIsRefusedBeforeItsBodyIsRead) {
    body.bytes.assign(1024, 7);
    CommandRequest toHandle = fromPage(commands::write);
    setHeader(toHandle, "handle", "3");
    EXPECT_EQ(run(toHandle, 1024).error(), "write: unknown handle 3");
    const auto ungranted = folder.path() / "out.zip";
    EXPECT_EQ(run(writeFileTo(ungranted), 1024).error(), "forbidden path: " + ungranted.string());
    EXPECT_EQ(body.reads, 0);
    EXPECT_FALSE(std::filesystem::exists(ungranted));
}

TEST_F(CommandExchange, ABodyThatCannotBeAllocatedIsARefusedRequest) {
    // 2 to the power of 60, already a multiple of 2 MiB, so the allocator asks for it without
    // rounding up.
    const std::uint64_t moreThanAnyMachineHas = std::uint64_t{1} << 60;
    EXPECT_EQ(run(fromPage(commands::open), moreThanAnyMachineHas).error(),
              "refused: no memory for a body of 1152921504606846976 bytes");
    EXPECT_EQ(body.reads, 0);
}

TEST_F(CommandExchange, AnEmptyBodyIsABody) {
    const auto chosen = folder.path() / "empty.zip";
    // With earlier contents in place, the final size of 0 proves that the empty body replaced
    // them.
    writeText(chosen, "earlier contents");
    CommandRequest save = fromPage(commands::save);
    save.body = bytesOf("{}");
    std::optional<CommandResult> saved;
    // The dialog's answer is what grants the path for the write below.
    services.handle(
        save, [&](const SaveDialogOptions&, SaveDialogAnswer answer) { answer(chosen.string()); },
        [&](CommandResult result) { saved = std::move(result); });
    ASSERT_TRUE(saved && saved->has_value());
    EXPECT_TRUE(run(writeFileTo(chosen), 0).has_value());
    EXPECT_EQ(body.reads, 1);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(std::filesystem::file_size(chosen), 0u);
}

TEST_F(CommandExchange, ABodyOfAnotherLengthIsRefused) {
    body.bytes.assign(10, 1);
    // The buffer has the declared 11 bytes but the page sent 10, so the reader is called once and
    // refuses.
    EXPECT_EQ(run(fromPage(commands::open), 11).error(), "refused: the body does not have its declared length");
    EXPECT_EQ(body.reads, 1);
}

}  // namespace
}  // namespace tessmora::services
