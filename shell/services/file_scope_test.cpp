/*
 * Exercises FileScope on paths in a temporary folder that holds a real directory and a link to it.
 * The files themselves are not created, since a chosen file may not exist yet. Each test gets its
 * own fixture and so starts with an empty scope.
 */
#include "services/file_scope.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

class FileScopeTest : public testing::Test {
  protected:
    FileScopeTest() {
        std::filesystem::create_directory(folder.path() / "real");
        std::filesystem::create_directory_symlink(folder.path() / "real", folder.path() / "linked");
    }

    test_support::TempFolder folder;
    FileScope scope;
};

TEST_F(FileScopeTest, StartsEmpty) {
    EXPECT_FALSE(scope.contains(folder.path() / "real" / "out.zip"));
    EXPECT_FALSE(scope.contains(""));
}

TEST_F(FileScopeTest, HoldsTheChosenPathAsReturnedAndResolved) {
    // contains resolves nothing, so the path with the link and the dot is found only because allow
    // stored it as given, and "real/out.zip" because allow stored the resolved form too.
    scope.allow(folder.path() / "linked" / "." / "out.zip");
    EXPECT_TRUE(scope.contains(folder.path() / "linked" / "." / "out.zip"));
    EXPECT_TRUE(scope.contains(folder.path() / "real" / "out.zip"));
}

TEST_F(FileScopeTest, HoldsOneExactFileNeverItsFolder) {
    scope.allow(folder.path() / "real" / "out.zip");
    EXPECT_FALSE(scope.contains(folder.path() / "real"));
    EXPECT_FALSE(scope.contains(folder.path() / "real" / "other.zip"));
    // This path and the next guard against matching by prefix, in either direction.
    EXPECT_FALSE(scope.contains(folder.path() / "real" / "out.zip" / "inner"));
    EXPECT_FALSE(scope.contains(folder.path() / "real" / "out.zi"));
}

struct WildcardCase {
    const char* chosen;
    const char* lookAlike;
};

// TEST_P needs both a test base and a parameter interface; adding the interface separately keeps
// the fixture's folders and scope.
class FileScopeWildcards : public FileScopeTest, public testing::WithParamInterface<WildcardCase> {};

TEST_P(FileScopeWildcards, CountLiterally) {
    scope.allow(folder.path() / "real" / GetParam().chosen);
    EXPECT_TRUE(scope.contains(folder.path() / "real" / GetParam().chosen));
    EXPECT_FALSE(scope.contains(folder.path() / "real" / GetParam().lookAlike));
}

// The chosen names hold pattern characters that must not match the look-alikes. In the last pair
// the chosen name contains a real backslash, which must not count as an escape for the star.
INSTANTIATE_TEST_SUITE_P(Cases, FileScopeWildcards,
                         testing::Values(WildcardCase{"*.zip", "a.zip"}, WildcardCase{"?.zip", "b.zip"},
                                         WildcardCase{"[ab].zip", "a.zip"}, WildcardCase{"{a,b}.zip", "a.zip"},
                                         WildcardCase{"**", "x"}, WildcardCase{"a\\*.zip", "a*.zip"}));

TEST_F(FileScopeTest, OnlyGrows) {
    scope.allow(folder.path() / "real" / "first.zip");
    scope.allow(folder.path() / "real" / "second.zip");
    // Adding a path twice must neither fail nor drop what is there.
    scope.allow(folder.path() / "real" / "first.zip");
    EXPECT_TRUE(scope.contains(folder.path() / "real" / "first.zip"));
    EXPECT_TRUE(scope.contains(folder.path() / "real" / "second.zip"));
}

TEST_F(FileScopeTest, KeepsEveryPathAddedFromSeveralThreads) {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is copied because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                scope.allow(folder.path() / "real" / (std::to_string(t) + "-" + std::to_string(i)));
        });
    }
    // Destroying a jthread joins it, so all 200 paths are in before the checks start.
    threads.clear();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(scope.contains(folder.path() / "real" / (std::to_string(t) + "-" + std::to_string(i))));
        }
    }
}

}  // namespace
}  // namespace tessmora::services
