/*
 * Checks the folder rules against a real file system: each test builds its own temporary folder,
 * plants something in it, calls openOwnFolder or removeUnlessRegularFile, and then looks at what
 * is left on disk. Both the answer and the side effects count, so the tests compare error texts
 * and modes and also make sure that the targets of planted links are untouched. What stands at a
 * path is read without following links wherever a link could be there, or a link would pass for
 * its target.
 */
#include "program_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "test_support/temp_folder.h"

namespace tessmora {
namespace {

namespace fs = std::filesystem;

// The mode of the path itself, file type bits included, so callers mask with 07777 to compare
// permissions only.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

TEST(ProgramFolders, AMissingFolderIsMadeForThisUserAloneWithItsParents) {
    const test_support::TempFolder temp;
    const auto folder = openOwnFolder(temp.path() / "cache home", "studio");
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder->path, temp.path() / "cache home" / "studio");
    EXPECT_EQ(modeOf(folder->path) & 07777, 0700u);
    const auto inner = openOwnFolder(*folder, "engine");
    ASSERT_TRUE(inner) << inner.error();
    EXPECT_EQ(inner->path, folder->path / "engine");
    EXPECT_TRUE(S_ISDIR(modeOf(inner->path)));
}

TEST(ProgramFolders, OnlyARealFolderOfThisUserThatNoOneElseMayEnterIsUsed) {
    const test_support::TempFolder temp;
    const fs::path parent = temp.path();
    fs::create_directory(parent / "documents");
    fs::create_symlink(parent / "documents", parent / "a link to documents");
    // Leads back to the folder it stands in, a real directory: it is refused for being a link,
    // whatever it points to.
    fs::create_symlink(parent, parent / "a link to the home");
    fs::create_directory(parent / "open to others");
    fs::permissions(parent / "open to others", fs::perms::all);
    fs::create_directory(parent / "writable by the group");
    // 0700 with group write added gives the 0720 in the expected error; one write bit for others
    // is enough to refuse.
    fs::permissions(parent / "writable by the group", fs::perms::owner_all | fs::perms::group_write);
    temp.write("a file", "");
    const struct {
        std::string_view name;
        std::string_view error;
    } refused[] = {
        {"a link to documents", " is a link or not a folder"},
        {"a link to the home", " is a link or not a folder"},
        {"a file", " is a link or not a folder"},
        {"open to others", " is open to others (mode 0777)"},
        {"writable by the group", " is open to others (mode 0720)"},
    };
    for (const auto& [name, error] : refused) {
        const auto folder = openOwnFolder(parent, name);
        ASSERT_FALSE(folder) << name;
        EXPECT_EQ(folder.error(), (parent / name).string() + std::string(error));
    }
    // The refused link was not used to make anything in its target.
    EXPECT_TRUE(fs::is_empty(parent / "documents"));
}

// One that others may only read or enter, as the usual umask makes a folder, becomes this user's alone.
TEST(ProgramFolders, AFolderOfThisUserThatOthersMayOnlyReadBecomesThisUsersAlone) {
    const test_support::TempFolder temp;
    // The two modes are 0755 and 0740; neither lets others write, so both are narrowed to 0700
    // instead of refused.
    for (const fs::perms readable : {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec,
                                     fs::perms::owner_all | fs::perms::group_read}) {
        fs::create_directory(temp.path() / "cache");
        fs::permissions(temp.path() / "cache", readable);
        const auto folder = openOwnFolder(temp.path(), "cache");
        ASSERT_TRUE(folder) << folder.error();
        EXPECT_EQ(fs::status(temp.path() / "cache").permissions(), fs::perms::owner_all);
        // The next round makes the folder afresh with its own mode; create_directory would leave
        // an existing one as it is.
        fs::remove(temp.path() / "cache");
    }
}

TEST(ProgramFolders, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const test_support::TempFolder temp;
    fs::create_directory(temp.path() / "theirs");
    // With mode 0700 the owner is the only thing left to refuse.
    fs::permissions(temp.path() / "theirs", fs::perms::owner_all);
    ASSERT_EQ(::chown((temp.path() / "theirs").c_str(), 65534, 65534), 0);
    const auto folder = openOwnFolder(temp.path(), "theirs");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), (temp.path() / "theirs").string() + " belongs to another user");
}

TEST(ProgramFolders, OnlyARegularFileIsKeptWhereTheEngineOpensOneAndNothingPlantedIsFollowedOrWaitedFor) {
    const test_support::TempFolder temp;
    temp.write("letter.txt", "the user's letter");
    const fs::path letter = temp.path() / "letter.txt";
    const fs::path salt = fs::path("mediakeys") / "v1" / "salt";
    // What stands where the engine's salt file goes, or in place of a folder on the way.
    const struct {
        std::string_view planted;
        // Whether the call must leave what stands there; for "nothing" it means only that the call
        // succeeds.
        bool kept;
    } cases[] = {
        {"nothing", true}, {"file", true},          {"link", false},        {"dangling link", false},
        {"pipe", false},   {"empty folder", false}, {"folder link", false}, {"file for folder", false},
    };
    for (const auto& [planted, kept] : cases) {
        SCOPED_TRACE(planted);
        const fs::path parent = temp.path() / planted;
        auto folder = openOwnFolder(temp.path(), planted);
        ASSERT_TRUE(folder) << folder.error();
        fs::create_directories(parent / "mediakeys" / "v1");
        const fs::path at = parent / salt;
        if (planted == "file") std::ofstream(at) << "12345678";
        if (planted == "link") fs::create_symlink(letter, at);
        // The target does not exist, so anything that created a file through the link would show
        // in the last check.
        if (planted == "dangling link") fs::create_symlink(temp.path() / "made through the link", at);
        if (planted == "pipe") {
            // Opening a pipe to read waits for a writer, so a call that opened it would hang the
            // test here.
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        }
        // Must be empty: removal uses rmdir's rule, and a folder with something in it would give
        // an error instead.
        if (planted == "empty folder") fs::create_directory(at);
        if (planted == "folder link") {
            fs::remove(parent / "mediakeys" / "v1");
            // The walk must stop at this link and remove the link itself, not go on to look for
            // "salt" in the folder it points to.
            fs::create_directory_symlink(temp.path(), parent / "mediakeys" / "v1");
        }
        if (planted == "file for folder") {
            fs::remove(parent / "mediakeys" / "v1");
            std::ofstream(parent / "mediakeys" / "v1") << "";
        }
        const auto removed = removeUnlessRegularFile(*folder, salt);
        ASSERT_TRUE(removed) << removed.error();
        // symlink_status sees a dangling link as existing, where a plain exists would follow it
        // and call it gone.
        EXPECT_EQ(fs::exists(fs::symlink_status(at)), kept && planted != "nothing");
        if (planted == "folder link" || planted == "file for folder") {
            // With a link or a file at "v1" there was no "salt" to find even before the call, so
            // the check above passes either way; this one proves that the planted entry went.
            EXPECT_FALSE(fs::exists(fs::symlink_status(parent / "mediakeys" / "v1")));
        }
    }
    // "the user's letter" is 17 bytes: the links to it, or to the folder it lies in, were removed
    // without touching it.
    EXPECT_EQ(fs::file_size(letter), 17u);
    EXPECT_FALSE(fs::exists(temp.path() / "made through the link"));
}

}  // namespace
}  // namespace tessmora
