#include "services/file_writing.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteWholeFileFailure,
    testing::Values(FailureCase{"missingFolder", "/nonexistent-tessmora/a.zip",
                                "cannot open /nonexistent-tessmora/a.zip: No such file or directory"},
                    FailureCase{"folder", "/tmp", "cannot open /tmp: Is a directory"},
                    FailureCase{"device", "/dev/full", "cannot open /dev/full: not a regular file"},
                    FailureCase{"procFile", "/proc/tessmora.zip",
                                "cannot open /proc/tessmora.zip: No such file or directory"}),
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
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto replaced = writeWholeFile(kept, Bytes(5000, 0x5A));
        const auto created = writeWholeFile(fresh, Bytes(5000, 0x5A));
        std::cerr << (replaced ? std::string("success") : replaced.error()) << "|"
                  << (created ? std::string("success") : created.error());
        const bool intact = readText(kept) == "the earlier archive";
        std::exit(intact && namesIn(folder.path()) == std::vector<std::string>{"kept.zip"} ? 0 : 1);
    };
    EXPECT_EXIT(
        writeUnderLimit(), testing::ExitedWithCode(0),
        "^cannot write " + kept.string() + ": File too large\\|cannot write " + fresh.string() + ": File too large$");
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

struct stat statusOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// A replace keeps what the file was: its owner and group, as far as the process may set them (root may set both),
// and its permission bits, but never setuid or setgid, which would hand the new bytes the old ones' rights.
TEST(WriteWholeFile, KeepsOwnerGroupAndModeButNeverSetuidOrSetgid) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    test_support::TempFolder folder;
    const auto kept = folder.path() / "kept.zip";
    writeText(kept, "earlier");
    ASSERT_EQ(::chown(kept.c_str(), 65534, 4), 0);
    ASSERT_EQ(::chmod(kept.c_str(), 06750), 0);
    ASSERT_TRUE(writeWholeFile(kept, bytesOf("later")).has_value());
    const struct stat status = statusOf(kept);
    EXPECT_EQ(readText(kept), "later");
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 4u);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
}

// Every name of a file with several sees the new bytes: a new file renamed over one name would leave the others
// with the old ones, so the file is written in place, and stays the same file.
TEST(WriteWholeFile, AFileWithSeveralNamesIsWrittenInPlace) {
    test_support::TempFolder folder;
    const auto chosen = folder.path() / "chosen.zip";
    const auto other = folder.path() / "other name.zip";
    writeText(chosen, "a longer earlier content");
    std::filesystem::create_hard_link(chosen, other);
    ASSERT_EQ(::chmod(chosen.c_str(), 02640), 0);
    const ino_t inode = statusOf(chosen).st_ino;
    ASSERT_TRUE(writeWholeFile(chosen, bytesOf("later")).has_value());
    EXPECT_EQ(readText(chosen), "later");
    EXPECT_EQ(readText(other), "later");
    EXPECT_EQ(statusOf(chosen).st_ino, inode);
    EXPECT_EQ(statusOf(chosen).st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"chosen.zip", "other name.zip"}));
}

// Runs `check` as an ordinary user (nobody, when the test runs as root) in a child process; its result is the
// child's exit status.
int asOrdinaryUser(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(2);
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

// A writable file in a folder that takes no new file (one the user may not write) can still be saved, as the plain
// open-and-write would: in place. A new file there still cannot be made.
TEST(WriteWholeFile, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    test_support::TempFolder folder;
    const auto shut = folder.path() / "shut";
    std::filesystem::create_directory(shut);
    writeText(shut / "kept.zip", "earlier");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
        ASSERT_EQ(::chown(shut.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown((shut / "kept.zip").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(shut.c_str(), 0555), 0);
    const int outcome = asOrdinaryUser([&] {
        const auto kept = writeWholeFile(shut / "kept.zip", bytesOf("later"));
        const auto fresh = writeWholeFile(shut / "new.zip", bytesOf("new"));
        return kept.has_value() && !fresh.has_value() &&
               fresh.error() == "cannot open " + (shut / "new.zip").string() + ": Permission denied";
    });
    ::chmod(shut.c_str(), 0755);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(readText(shut / "kept.zip"), "later");
    EXPECT_EQ(namesIn(shut), std::vector<std::string>{"kept.zip"});
}

// The gate decides, at the last step, whether the page that asked is still the one shown: a write whose page is
// gone changes nothing, replaced or in place, and leaves no temporary file.
TEST(WriteWholeFile, AWriteWhosePageIsGoneChangesNothing) {
    test_support::TempFolder folder;
    const auto kept = folder.path() / "kept.zip";
    const auto linked = folder.path() / "linked.zip";
    writeText(kept, "earlier");
    writeText(linked, "earlier too");
    std::filesystem::create_hard_link(linked, folder.path() / "second name.zip");
    const ChangeGate gone = [](const std::function<void()>&) { return false; };
    for (const auto& path : {kept, linked, folder.path() / "new.zip"}) {
        const auto result = writeWholeFile(path, bytesOf("from a page that is gone"), gone);
        ASSERT_FALSE(result.has_value()) << path;
        EXPECT_EQ(result.error(), "cannot write " + path.string() + ": the page that asked for it is gone");
    }
    EXPECT_EQ(readText(kept), "earlier");
    EXPECT_EQ(readText(linked), "earlier too");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"kept.zip", "linked.zip", "second name.zip"}));
}

// A file another user owns, which this user may write, stays theirs: a new file renamed over it would be this
// user's, so it is written in place.
TEST(WriteWholeFile, AWritableFileOfAnotherOwnerIsWrittenInPlaceAndStaysTheirs) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make the file of another user and write as a second one";
    test_support::TempFolder folder;
    const auto theirs = folder.path() / "theirs.zip";
    writeText(theirs, "earlier");
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);
    const ino_t inode = statusOf(theirs).st_ino;
    EXPECT_EQ(asOrdinaryUser([&] { return writeWholeFile(theirs, bytesOf("later")).has_value(); }), 0);
    EXPECT_EQ(readText(theirs), "later");
    EXPECT_EQ(statusOf(theirs).st_uid, 0u);
    EXPECT_EQ(statusOf(theirs).st_ino, inode);
}

// In place as well as replaced, the whole change runs through the gate: once past it, nothing more of the page's
// write reaches the file.
TEST(WriteWholeFile, AnInPlaceWriteRunsWhollyInsideTheGate) {
    test_support::TempFolder folder;
    const auto linked = folder.path() / "linked.zip";
    writeText(linked, "a longer earlier content");
    std::filesystem::create_hard_link(linked, folder.path() / "second name.zip");
    std::vector<std::string> seen;
    const ChangeGate watching = [&](const std::function<void()>& change) {
        seen.push_back(readText(linked));
        change();
        seen.push_back(readText(linked));
        return true;
    };
    ASSERT_TRUE(writeWholeFile(linked, bytesOf("later"), watching).has_value());
    EXPECT_EQ(seen, (std::vector<std::string>{"a longer earlier content", "later"}));
}

TEST(WriteWholeFile, TheRenameItselfRunsInsideTheGate) {
    test_support::TempFolder folder;
    const auto kept = folder.path() / "kept.zip";
    writeText(kept, "earlier");
    std::vector<std::string> seen;
    const ChangeGate watching = [&](const std::function<void()>& change) {
        seen.push_back(readText(kept));
        change();
        seen.push_back(readText(kept));
        return true;
    };
    ASSERT_TRUE(writeWholeFile(kept, bytesOf("later"), watching).has_value());
    EXPECT_EQ(seen, (std::vector<std::string>{"earlier", "later"}));
}

}  // namespace
}  // namespace tessmora::services
