/*
 * Exercises the whole-file replace and the streamed open on the real file system, so the error
 * texts compared are the system's own. Results are read back through separate helpers, and where
 * leftovers matter the folder is listed to catch a temporary file. Failures are provoked by
 * special paths, by a lowered file size limit in a child process, and by symbolic links put where
 * the path should have a file or a folder.
 */
#include "services/file_writing.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <vector>
#include <iostream>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

// The parameter is the size in bytes of the file to write.
class WriteWholeFileSizes : public testing::TestWithParam<std::size_t> {};

// Below one block of the writes, and several blocks with a ragged end.
TEST_P(WriteWholeFileSizes, CreatesTheFileWithEveryByte) {
    test_support::TempFolder folder;
    Bytes bytes(GetParam());
    // i * 31 alone would repeat every 256 bytes. Adding i >> 9 moves the pattern on by one every
    // 512 bytes (byte 0 is 0, byte 512 is 1), so it repeats only after 128 KiB and a piece
    // misplaced by a smaller step shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    ASSERT_TRUE(writeWholeFile(folder.path() / "new.bin", bytes).has_value());
    const std::string written = readText(folder.path() / "new.bin");
    EXPECT_EQ(written, std::string(bytes.begin(), bytes.end()));
}

// The 7 extra bytes keep both sizes, 3145735 and 9437191, from being a multiple of a power-of-two
// block.
INSTANTIATE_TEST_SUITE_P(Sizes, WriteWholeFileSizes, testing::Values(3 * 1024 * 1024 + 7, 9 * 1024 * 1024 + 7));

TEST(WriteWholeFile, ReplacesTheContentsCompletely) {
    test_support::TempFolder folder;
    // Longer than what follows on purpose: an overwrite that did not shorten the file would leave
    // "shorth longer earlier content".
    writeText(folder.path() / "kept.zip", "a much longer earlier content");
    ASSERT_TRUE(writeWholeFile(folder.path() / "kept.zip", bytesOf("short")).has_value());
    EXPECT_EQ(readText(folder.path() / "kept.zip"), "short");
    // No bytes at all is a valid write that leaves an empty file, not an error.
    ASSERT_TRUE(writeWholeFile(folder.path() / "kept.zip", Bytes{}).has_value());
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "kept.zip"), 0u);
}

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct FailureCase {
    const char* name;
    std::string path;
    std::string error;
};

class WriteWholeFileFailure : public testing::TestWithParam<FailureCase> {};

// Compares the whole message, so a change to its wording or to the order of the checks behind it
// shows here.
TEST_P(WriteWholeFileFailure, NamesThePathAndTheSystemError) {
    const auto result = writeWholeFile(GetParam().path, bytesOf("data"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GetParam().error);
}

// None of these cases rests on permission bits, which root would bypass. The device exists and is
// refused for its kind; /proc takes no new files, even from root.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteWholeFileFailure,
    testing::Values(FailureCase{"missingFolder", "/nonexistent-tessmora/a.zip",
                                "cannot open /nonexistent-tessmora/a.zip: No such file or directory"},
                    FailureCase{"folder", "/tmp", "cannot open /tmp: Is a directory"},
                    FailureCase{"device", "/dev/full", "cannot open /dev/full: not a regular file"},
                    FailureCase{"procFile", "/proc/tessmora.zip", "cannot open /proc/tessmora.zip: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sorted because a directory is listed in no fixed order. Names that begin with a dot are listed
// too, so a hidden temporary file would be seen.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

// A file size limit makes the system refuse the bytes past it, as a full disk would. The write must fail, leave
// what was there before whole and no temporary file behind. Runs in a child process so the limit stays there.
TEST(WriteWholeFileDeathTest, AWriteThatFailsHalfWayLeavesTheOldFileWholeAndNoTemporaryFile) {
    test_support::TempFolder folder;
    const std::filesystem::path kept = folder.path() / "kept.zip";
    const std::filesystem::path fresh = folder.path() / "fresh.zip";
    writeText(kept, "the earlier archive");
    const auto writeUnderLimit = [&] {
        // The signal's default action would kill the process at the limit. Ignored, the write
        // returns the error "File too large" instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // Of the 5000 bytes written below, at most 1000 fit, so the failure comes after part of
        // the data may already be in the file.
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto replaced = writeWholeFile(kept, Bytes(5000, 0x5A));
        const auto created = writeWholeFile(fresh, Bytes(5000, 0x5A));
        // EXPECT_EXIT matches its pattern against what the child prints to standard error, so both
        // outcomes go there with a bar between them.
        std::cerr << (replaced ? std::string("success") : replaced.error()) << "|"
                  << (created ? std::string("success") : created.error());
        const bool intact = readText(kept) == "the earlier archive";
        // The exit code carries the verdict to the parent, where a failed EXPECT in the child
        // would not be counted. Finding kept.zip alone means that neither fresh.zip nor a
        // temporary file was left.
        std::exit(intact && namesIn(folder.path()) == std::vector<std::string>{"kept.zip"} ? 0 : 1);
    };
    EXPECT_EXIT(writeUnderLimit(), testing::ExitedWithCode(0),
                "^cannot write " + kept.string() + ": File too large\\|cannot write " + fresh.string() +
                    ": File too large$");
}

TEST(WriteWholeFile, LeavesNoTemporaryFileAndKeepsTheModeOfTheFileItReplaces) {
    test_support::TempFolder folder;
    const auto kept = folder.path() / "kept.zip";
    writeText(kept, "earlier");
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a mode that
    // was not carried over would be noticed.
    std::filesystem::permissions(kept, std::filesystem::perms(0640));
    ASSERT_TRUE(writeWholeFile(kept, bytesOf("later")).has_value());
    ASSERT_TRUE(writeWholeFile(folder.path() / "new.zip", bytesOf("new")).has_value());
    EXPECT_EQ(readText(kept), "later");
    EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms(0640));
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(folder.path() / "new.zip").permissions(), std::filesystem::perms(0666 & ~mask));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"kept.zip", "new.zip"}));
}

// The path handed to the write has been resolved and checked; a local process may swap a link in before the
// write. The link is then replaced, never followed: the write lands exactly at the checked path or nowhere.
TEST(WriteWholeFile, ALinkSwappedInForTheFileIsReplacedNotFollowed) {
    test_support::TempFolder folder;
    const auto victim = folder.path() / "victim.txt";
    const auto chosen = folder.path() / "out.zip";
    writeText(victim, "precious");
    std::filesystem::create_symlink(victim, chosen);
    ASSERT_TRUE(writeWholeFile(chosen, bytesOf("archive")).has_value());
    EXPECT_EQ(readText(victim), "precious");
    // Reading the right content is not enough, since a followed link would give it too. The name
    // must now be a regular file while the victim keeps its text.
    EXPECT_FALSE(std::filesystem::is_symlink(chosen));
    EXPECT_EQ(readText(chosen), "archive");
}

// Opened without following, the link counts as no directory, although its target is one; hence the
// error text. The empty target folder shows that no temporary file was made there either.
TEST(WriteWholeFile, ALinkSwappedInForAFolderFailsTheWrite) {
    test_support::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "elsewhere");
    std::filesystem::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "chosen");
    const auto chosen = folder.path() / "chosen" / "out.zip";
    const auto result = writeWholeFile(chosen, bytesOf("archive"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "cannot open " + chosen.string() + ": Not a directory");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "elsewhere"));
}

// Unlike the replace, a streamed open has to refuse a link at the file's own name as well. Opening
// empties a file that is present, so the victim's intact text shows that the link was not followed
// even for that.
TEST(OpenForWriting, ALinkSwappedInIsNotFollowed) {
    test_support::TempFolder folder;
    const auto victim = folder.path() / "victim.txt";
    writeText(victim, "precious");
    std::filesystem::create_symlink(victim, folder.path() / "out.zip");
    std::filesystem::create_directory(folder.path() / "elsewhere");
    std::filesystem::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "chosen");
    EXPECT_FALSE(openForWriting(folder.path() / "out.zip").has_value());
    EXPECT_FALSE(openForWriting(folder.path() / "chosen" / "out.zip").has_value());
    EXPECT_EQ(readText(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "elsewhere"));
}

}  // namespace
}  // namespace tessmora::services
