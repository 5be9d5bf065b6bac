/*
 * Drives the service that writes files for the page against a real temporary folder, covering
 * whole-file writes, streamed writes through handles and the header check that comes before a body
 * is read. Small helpers build the requests, and a shared fixture holds the folder, the scope and
 * the service. The tests grant a path in the scope, send a request and then read the disk back,
 * because a refusal must also leave the files as they were. Error texts are compared in full, so
 * rewording a message in the service or in the writing code fails tests here. Descriptor counts
 * come from /proc, which ties the file to Linux.
 */
#include "services/file_system_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

// The page encodes the path like encodeURIComponent over UTF-8.
std::string percentEncode(std::string_view text) {
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because the bytes of a non-ASCII character are 0x80 and above: as a negative char
    // they would be undefined input for isalnum and would give a wrong index into the digits.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back(static_cast<char>(c));
        } else {
            // One byte becomes a percent sign and two hex digits: 0xC3 has the high half 12 and
            // the low half 3, so it gives "%C3". A slash is escaped too, as "%2F".
            out += {'%', digits[c >> 4], digits[c & 0x0F]};
        }
    }
    return out;
}

// The path header goes in as given, so callers encode it themselves and can also send a malformed
// one. Options of nullopt leave the header out, which is a different request from sending an empty
// one.
CommandRequest writeRequest(std::string_view pathHeader, std::string_view bytes,
                            std::optional<std::string> options = "undefined") {
    CommandRequest request;
    request.command = std::string(commands::writeFile);
    request.body = bytesOf(bytes);
    setHeader(request, "path", std::string(pathHeader));
    if (options) setHeader(request, "options", *options);
    return request;
}

// The write's one reply.
CommandResult writeFileNow(const FileSystemService& service, const CommandRequest& request) {
    // Kept in a list so that a missing reply and a second one both fail the count below. Capturing
    // it by reference works because writeFile replies before it returns.
    std::vector<CommandResult> replies;
    service.writeFile(request, [&replies](CommandResult result) { replies.push_back(std::move(result)); });
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? std::unexpected("no reply") : std::move(replies.front());
}

// "linked" is a symbolic link to "real", so the same file can be reached under two paths. The
// scope starts without grants; a test that expects a write to succeed must allow the path first.
class WriteFileCommand : public testing::Test {
  protected:
    WriteFileCommand() {
        std::filesystem::create_directory(folder.path() / "real");
        std::filesystem::create_directory_symlink(folder.path() / "real", folder.path() / "linked");
    }

    CommandResult write(const std::filesystem::path& path, std::string_view bytes) {
        return writeFileNow(service, writeRequest(percentEncode(path.string()), bytes));
    }

    test_support::TempFolder folder;
    // Declared before the service, which keeps only a reference to it: members are built in this
    // order and destroyed in reverse, so the scope outlives its user.
    FileScope scope;
    FileSystemService service{scope};
};

TEST_F(WriteFileCommand, WritesAChosenFileAndReplacesItOnEachWrite) {
    const auto chosen = folder.path() / "real" / "out.zip";
    scope.allow(chosen);
    const auto first = write(chosen, "first contents");
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(first->kind, CommandReply::Kind::nothing);
    EXPECT_EQ(readText(chosen), "first contents");
    // Shorter than the first contents on purpose: writing over the old bytes without replacing
    // them would leave "2ndst contents".
    ASSERT_TRUE(write(chosen, "2nd").has_value());
    EXPECT_EQ(readText(chosen), "2nd");
}

// What this process holds open of files that are gone from their folder, as /proc names them.
std::vector<std::string> heldRemovedFiles() {
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // The error code keeps a descriptor that closes between the listing and this read from
        // throwing; such an entry is skipped.
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // Linux appends this suffix to the link's target once the name the file was opened under
        // has been removed or replaced.
        if (!error && target.ends_with(" (deleted)")) held.push_back(target);
    }
    return held;
}

// Freeing the blocks of the file that a write replaced is no part of the save: the reply comes first, and the file
// is let go of right after it. A new file replaces nothing.
TEST_F(WriteFileCommand, RepliesBeforeItLetsGoOfTheFileItReplaced) {
    const auto chosen = folder.path() / "real" / "out.zip";
    scope.allow(chosen);
    const auto heldAtTheReply = [&] {
        // Optional, so that a reply that never came stays nullopt and cannot pass for a reply at
        // which no removed file was held.
        std::optional<std::vector<std::string>> held;
        service.writeFile(writeRequest(percentEncode(chosen.string()), "later"), [&](CommandResult result) {
            EXPECT_TRUE(result.has_value());
            held = heldRemovedFiles();
        });
        // By the time writeFile has returned, its hold on the replaced file must be gone as well.
        EXPECT_EQ(heldRemovedFiles(), std::vector<std::string>{});
        EXPECT_EQ(readText(chosen), "later");
        return held;
    };
    // The order of these two calls matters: the first creates the file and replaces nothing, the
    // second replaces that file and must still hold it when the reply runs.
    EXPECT_EQ(heldAtTheReply(), std::vector<std::string>{});
    EXPECT_EQ(heldAtTheReply(), std::vector<std::string>{chosen.string() + " (deleted)"});
}

TEST_F(WriteFileCommand, WritesANonAsciiNameUnderItsDecodedName) {
    // Covers two-byte and three-byte UTF-8 characters, spaces and brackets, all of which travel
    // escaped. The brackets must also match literally: read as a glob, "[1]" would stand for a
    // plain "1".
    const auto chosen = folder.path() / "real" / "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC [1].zip";
    scope.allow(chosen);
    ASSERT_TRUE(write(chosen, "bytes").has_value());
    EXPECT_EQ(readText(chosen), "bytes");
}

TEST_F(WriteFileCommand, ReachesTheChosenFileThroughLinksDotsAndFileUrls) {
    // Granted through the link before the file exists, then written through the real folder, so
    // the grant and the request must resolve to the same path. Each write has its own contents,
    // which shows that this very write arrived.
    scope.allow(folder.path() / "linked" / "out.zip");
    const auto real = folder.path() / "real" / "out.zip";
    ASSERT_TRUE(write(folder.path() / "real" / "out.zip", "a").has_value());
    ASSERT_TRUE(write(folder.path() / "linked" / "out.zip", "b").has_value());
    EXPECT_EQ(readText(real), "b");
    ASSERT_TRUE(write(folder.path() / "linked" / ".." / "real" / "." / "out.zip", "c").has_value());
    EXPECT_EQ(readText(real), "c");
    // The whole URL is encoded, scheme included, so it arrives as "file%3A%2F%2F" and so on; the
    // prefix can be recognised only after decoding.
    ASSERT_TRUE(writeFileNow(service, writeRequest(percentEncode("file://" + real.string()), "d")).has_value());
    EXPECT_EQ(readText(real), "d");
}

TEST_F(WriteFileCommand, RefusesEveryPathTheDialogNeverReturned) {
    scope.allow(folder.path() / "real" / "out.zip");
    const char* home = std::getenv("HOME");
    const std::filesystem::path inHome = std::filesystem::path(home ? home : "/root") / "tessmora-never-chosen.zip";
    // A grant covers one exact file: not its neighbour, its folder, a longer name that begins with
    // the granted one, or a pattern that would match it.
    for (const auto& path : {folder.path() / "real" / "other.zip", folder.path() / "real",
                             folder.path() / "real" / "out.zip.bak", folder.path() / "real" / "*.zip", inHome}) {
        const auto result = write(path, "x");
        ASSERT_FALSE(result.has_value()) << path;
        EXPECT_EQ(result.error(), "forbidden path: " + path.string());
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "real" / "other.zip"));
    EXPECT_FALSE(std::filesystem::exists(inHome));
}

TEST_F(WriteFileCommand, RefusesAChosenFileLaterReplacedByALinkElsewhere) {
    // Granted while nothing stands at the name, so the grant is for out.zip itself. Once the link
    // is there, the path resolves to target.zip, which is outside the scope.
    scope.allow(folder.path() / "real" / "out.zip");
    std::filesystem::create_directory(folder.path() / "elsewhere");
    writeText(folder.path() / "elsewhere" / "target.zip", "keep");
    std::filesystem::create_symlink(folder.path() / "elsewhere" / "target.zip", folder.path() / "real" / "out.zip");
    EXPECT_FALSE(write(folder.path() / "real" / "out.zip", "x").has_value());
    EXPECT_EQ(readText(folder.path() / "elsewhere" / "target.zip"), "keep");
}

// The name becomes the suffix of the test's name, where GoogleTest takes only letters, digits and
// underscores.
struct OptionsCase {
    const char* name;
    std::optional<std::string> options;
    bool accepted;
};

class WriteFileOptions : public WriteFileCommand, public testing::WithParamInterface<OptionsCase> {};

TEST_P(WriteFileOptions, OnlyTheDefaultsAreAccepted) {
    const auto chosen = folder.path() / "real" / "out.zip";
    scope.allow(chosen);
    // Existing contents make a refusal visible: the file must still read "before", neither emptied
    // nor replaced.
    writeText(chosen, "before");
    const auto result =
        writeFileNow(service, writeRequest(percentEncode(chosen.string()), "after", GetParam().options));
    EXPECT_EQ(result.has_value(), GetParam().accepted);
    EXPECT_EQ(readText(chosen), GetParam().accepted ? "after" : "before");
}

// "{}" is refused although it asks for nothing, because the service compares the header's text and
// does not parse it as JSON.
INSTANTIATE_TEST_SUITE_P(Cases, WriteFileOptions,
                         testing::Values(OptionsCase{"absent", std::nullopt, true}, OptionsCase{"empty", "", true},
                                         OptionsCase{"undefined", "undefined", true}, OptionsCase{"null", "null", true},
                                         OptionsCase{"append", "{\"append\":true}", false},
                                         OptionsCase{"emptyObject", "{}", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::optional<std::string> pathHeader;
    std::string error;
};

class WriteFileMalformed : public WriteFileCommand, public testing::WithParamInterface<MalformedCase> {};

TEST_P(WriteFileMalformed, FailsWithoutWriting) {
    CommandRequest request = writeRequest("", "x");
    // The helper always sets a path header, so it is removed first; only then can a case without
    // one be told from a case with an odd one.
    request.headers.erase("path");
    if (GetParam().pathHeader) setHeader(request, "path", *GetParam().pathHeader);
    const auto result = writeFileNow(service, request);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GetParam().error);
}

// The byte 0xFF occurs nowhere in valid UTF-8. The error quotes the header still encoded, since
// there is no decoded path to show.
INSTANTIATE_TEST_SUITE_P(Cases, WriteFileMalformed,
                         testing::Values(MalformedCase{"noPathHeader", std::nullopt, "write file: missing path header"},
                                         MalformedCase{"invalidUtf8", "%2Ftmp%2F%FF.zip",
                                                       "path is not valid UTF-8: %2Ftmp%2F%FF.zip"},
                                         MalformedCase{"emptyPath", "", "forbidden path: "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteFileCommand, OpenFailureNamesThePathAndTheSystemError) {
    // The folder "gone" is never created. The grant lets the request past the scope check, so the
    // failure comes from the walk through the folders, yet the message names the whole path.
    const auto chosen = folder.path() / "real" / "gone" / "out.zip";
    scope.allow(chosen);
    const auto result = write(chosen, "x");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "cannot open " + chosen.string() + ": No such file or directory");
}

// The text is not checked here, so that tests can send a body that is no object or not JSON at
// all.
CommandRequest openRequest(const std::string& json) {
    CommandRequest request;
    request.command = std::string(commands::open);
    request.body = bytesOf(json);
    return request;
}

CommandRequest blockRequest(const std::string& handle, std::string_view bytes) {
    CommandRequest request;
    request.command = std::string(commands::write);
    request.body = bytesOf(bytes);
    setHeader(request, "handle", handle);
    return request;
}

// Opens on another thread and waits a generous while: an open that blocks never answers, and the test says so
// instead of hanging (the thread is left behind, stuck in the system call).
std::optional<CommandResult> openWithin(FileSystemService& service, CommandRequest request) {
    // Shared with the thread, so the promise outlives this function if the wait runs out. A future
    // from std::async would not do: its destructor waits for the thread, and a blocked open would
    // hang the test after all.
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto result = answer->get_future();
    std::thread([&service, answer, request = std::move(request)] {
        answer->set_value(service.open(request));
    }).detach();
    // The two layers of the result differ: nullopt means no answer in time, while an error inside
    // means that open answered with a refusal.
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return std::nullopt;
    return result.get();
}

TEST_F(WriteFileCommand, OpenAndWriteStreamIntoAChosenFile) {
    const auto chosen = folder.path() / "real" / "stream.bin";
    scope.allow(chosen);
    writeText(chosen, "old contents that must go");
    // The path is spliced into the JSON unescaped, which holds only while it contains no quote or
    // backslash.
    const auto opened = service.open(openRequest(R"({"path":")" + chosen.string() + R"(","options":null})"));
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(opened->kind, CommandReply::Kind::json);
    // The reply's body is the handle as a bare JSON number, so its text serves directly as the
    // header. Both blocks go through one descriptor, whose position moves on, so the second lands
    // after the first.
    ASSERT_TRUE(service.write(blockRequest(opened->body, "first,")).has_value());
    ASSERT_TRUE(service.write(blockRequest(opened->body, "second")).has_value());
    EXPECT_EQ(readText(chosen), "first,second");
}

TEST_F(WriteFileCommand, OpenAndWriteAreConfinedLikeWriteFile) {
    const auto other = folder.path() / "real" / "other.bin";
    const auto opened = service.open(openRequest(R"({"path":")" + other.string() + R"("})"));
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), "forbidden path: " + other.string());
    EXPECT_FALSE(std::filesystem::exists(other));
    // Handles count from 1, so this is the number the refused open would have been given; it must
    // not have entered the table.
    EXPECT_EQ(service.write(blockRequest("1", "x")).error(), "write: unknown handle 1");
    // The number parser reads the 1 and stops at the x. The leftover character makes the handle
    // malformed instead of letting it pass as handle 1.
    EXPECT_EQ(service.write(blockRequest("1x", "x")).error(), "write: malformed handle 1x");
    EXPECT_EQ(service.open(openRequest("[]")).error(), "open: expected {\"path\": text}");
}

// A granted file swapped for a pipe: opening it for writing waited for a reader, inside the handle table's lock,
// and held up every write to other handles. Such a file is refused at once, with or without a reader.
TEST_F(WriteFileCommand, OpenRefusesAPipeAtOnceWithOrWithoutAReader) {
    const auto chosen = folder.path() / "real" / "stream.bin";
    scope.allow(chosen);
    // Made after the grant, at the granted name itself, so the scope check passes and the refusal
    // has to come from opening the file.
    ASSERT_EQ(::mkfifo(chosen.c_str(), 0600), 0);
    const std::string request = R"({"path":")" + chosen.string() + R"("})";
    const auto withoutReader = openWithin(service, openRequest(request));
    ASSERT_TRUE(withoutReader.has_value()) << "open waited for a reader";
    ASSERT_FALSE(withoutReader->has_value());
    // The text for ENXIO, which a non-blocking open for writing gives on a pipe that nobody reads.
    EXPECT_EQ(withoutReader->error(), "cannot open " + chosen.string() + ": No such device or address");

    // Must stay open during the next attempt: with a reader present the open itself succeeds, and
    // only the check for a regular file refuses the pipe. O_NONBLOCK keeps this open from waiting
    // for a writer.
    const UniqueFd reader(::open(chosen.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(reader.get(), 0);
    const auto withReader = openWithin(service, openRequest(request));
    ASSERT_TRUE(withReader.has_value()) << "open waited";
    ASSERT_FALSE(withReader->has_value());
    EXPECT_EQ(withReader->error(), "cannot open " + chosen.string() + ": not a regular file");
}

TEST_F(WriteFileCommand, HeadersAloneRefuseAWriteToAnUnknownHandleOrAnUngrantedPath) {
    const auto chosen = folder.path() / "real" / "out.zip";
    EXPECT_EQ(service.checkHeaders(writeRequest(percentEncode(chosen.string()), "")).error(),
              "forbidden path: " + chosen.string());
    EXPECT_EQ(service.checkHeaders(blockRequest("7", "")).error(), "write: unknown handle 7");
    CommandRequest missing = writeRequest("", "");
    // Drops the options header along with the path; the missing path is what gets reported, as it
    // is looked up first.
    missing.headers.clear();
    EXPECT_EQ(service.checkHeaders(missing).error(), "write file: missing path header");

    scope.allow(chosen);
    EXPECT_TRUE(service.checkHeaders(writeRequest(percentEncode(chosen.string()), "")).has_value());
    const auto opened = service.open(openRequest(R"({"path":")" + chosen.string() + R"("})"));
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_TRUE(service.checkHeaders(blockRequest(opened->body, "")).has_value());
    EXPECT_TRUE(service.checkHeaders(openRequest("not even JSON")).has_value()) << "open carries its path in the body";
}

// The listing's own descriptor is counted too. It adds the same one to each call, so compare two
// results rather than rely on a single number.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Without a close command, every open would hold a descriptor for the whole run; a page could take them all and
// leave none for saves, dialogs or assets.
TEST_F(WriteFileCommand, OpenHandlesAreBoundedAndEachStaysWritable) {
    const auto chosen = folder.path() / "real" / "stream.bin";
    scope.allow(chosen);
    const std::string request = R"({"path":")" + chosen.string() + R"("})";
    std::vector<std::string> handles;
    // The same number as maxOpenFiles, written out here and in the error text below, so a new
    // limit needs both changed. Opening one file repeatedly still takes a new handle each time:
    // the limit counts handles, not files.
    for (int i = 0; i < 16; ++i) {
        const auto opened = service.open(openRequest(request));
        ASSERT_TRUE(opened.has_value()) << i << ": " << opened.error();
        handles.push_back(opened->body);
    }
    const std::size_t descriptors = openDescriptors();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(service.open(openRequest(request)).error(), "open: 16 files are open already");
    }
    // The refused opens must leave no descriptor behind, or a hundred of them would show in this
    // count.
    EXPECT_EQ(openDescriptors(), descriptors);
    for (const std::string& handle : handles) EXPECT_TRUE(service.write(blockRequest(handle, "x")).has_value());
}

}  // namespace
}  // namespace tessmora::services
