/*
 * Checks how header text becomes a path and how a path is resolved against real folders and links.
 * The decoding cases are a table of header values, each with the path expected or nothing for a
 * refusal, and they touch no files. The resolving tests build a small tree of folders and symbolic
 * links in a temporary folder and compare the results as text.
 */
#include "services/path_resolution.h"

#include <gtest/gtest.h>

#include <optional>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

// The name ends the generated test's name, so it must be unique and hold only letters, digits and
// underscores.
struct HeaderCase {
    const char* name;
    std::string_view header;
    std::optional<std::string_view> path;  // nothing: refused
};

class PathFromHeader : public testing::TestWithParam<HeaderCase> {};

// For a refusal only the fact is checked, not the message; if a path comes back after all, it is
// printed to show what was let through.
TEST_P(PathFromHeader, DecodesUtf8AndTurnsFileUrlsIntoPaths) {
    const auto result = pathFromHeader(GetParam().header);
    if (GetParam().path) {
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->string(), *GetParam().path);
    } else {
        ASSERT_FALSE(result.has_value()) << result->string();
    }
}

// Inside a URL the escapes are doubled. The header decoding turns "%2520" into "%20", and the URL
// decoding turns that into a space. In the same way "%2500" becomes a NUL only at the second step,
// so a check made after the first would miss it. The bytes C0 AF spell a slash in two bytes where
// one is enough, which UTF-8 forbids.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathFromHeader,
    testing::Values(HeaderCase{"plain", "/tmp/a.zip", "/tmp/a.zip"},
                    HeaderCase{"encodedSlashes", "%2Ftmp%2Fa.zip", "/tmp/a.zip"},
                    HeaderCase{"nonAscii", "%2Fhome%2FCaf%C3%A9%20%E6%97%A5%E6%9C%AC.jpg",
                               "/home/Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.jpg"},
                    HeaderCase{"fourByteCharacter", "%2Ftmp%2F%F0%9F%93%B7.png", "/tmp/\xF0\x9F\x93\xB7.png"},
                    HeaderCase{"percentInName", "%2Ftmp%2F100%25.zip", "/tmp/100%.zip"},
                    HeaderCase{"wildcardsStayLiteral", "%2Ftmp%2F*%3F%5B1%5D.zip", "/tmp/*?[1].zip"},
                    HeaderCase{"invalidByte", "%2Ftmp%2F%FF.zip", std::nullopt},
                    // The system would read a path only up to a NUL, so the name after it would be ignored.
                    HeaderCase{"nul", "%2Ftmp%2Fa.zip%00.txt", std::nullopt},
                    HeaderCase{"nulAtTheEnd", "%2Ftmp%2Fa.zip%00", std::nullopt},
                    HeaderCase{"nulInFileUrl", "file%3A%2F%2F%2Ftmp%2Fa.zip%2500.txt", std::nullopt},
                    HeaderCase{"loneContinuation", "%2Ftmp%2F%80.zip", std::nullopt},
                    HeaderCase{"overlongSlash", "%2Ftmp%C0%AFa.zip", std::nullopt},
                    HeaderCase{"truncatedSequence", "%2Ftmp%2F%E6%97.zip", std::nullopt},
                    HeaderCase{"fileUrl", "file%3A%2F%2F%2Ftmp%2Fa.zip", "/tmp/a.zip"},
                    HeaderCase{"fileUrlLocalhost", "file%3A%2F%2Flocalhost%2Ftmp%2Fa.zip", "/tmp/a.zip"},
                    HeaderCase{"fileUrlUpperCaseScheme", "FILE%3A%2F%2F%2Ftmp%2Fa.zip", "/tmp/a.zip"},
                    HeaderCase{"fileUrlSingleSlash", "file%3A%2Ftmp%2Fa.zip", "/tmp/a.zip"},
                    HeaderCase{"fileUrlWithItsOwnEscapes", "file%3A%2F%2F%2Ftmp%2FCaf%25C3%25A9%2520x.zip",
                               "/tmp/Caf\xC3\xA9 x.zip"},
                    HeaderCase{"fileUrlQueryDropped", "file%3A%2F%2F%2Ftmp%2Fa.zip%3Fv%3D1", "/tmp/a.zip"},
                    HeaderCase{"fileUrlOtherHost", "file%3A%2F%2Fserver%2Fshare%2Fa.zip", std::nullopt},
                    HeaderCase{"fileUrlInvalidUtf8", "file%3A%2F%2F%2Ftmp%2F%25FF.zip", std::nullopt},
                    HeaderCase{"fileUrlRelative", "file%3Aa.zip", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The message quotes the header still encoded, so it stays readable although the decoded bytes are
// not valid text.
TEST(PathFromHeader, RefusalNamesTheHeader) {
    EXPECT_EQ(pathFromHeader("%2Ftmp%2F%FF.zip").error(), "path is not valid UTF-8: %2Ftmp%2F%FF.zip");
}

// Gives each test a new tree: the folder real holds deep and kept.zip, linked points to real,
// toDeep points to real/deep, and alias.zip points to real/kept.zip.
class ResolvePath : public testing::Test {
  protected:
    ResolvePath() {
        std::filesystem::create_directories(folder.path() / "real" / "deep");
        std::filesystem::create_directory_symlink(folder.path() / "real", folder.path() / "linked");
        std::filesystem::create_directory_symlink(folder.path() / "real" / "deep", folder.path() / "toDeep");
        writeText(folder.path() / "real" / "kept.zip", "x");
        std::filesystem::create_symlink(folder.path() / "real" / "kept.zip", folder.path() / "alias.zip");
    }

    // On failure the expectation records the error and an empty string is returned, so the
    // caller's comparison fails too instead of reading a missing value.
    std::string resolved(const std::filesystem::path& path) {
        const auto result = resolvePath(path);
        EXPECT_TRUE(result.has_value()) << result.error();
        return result ? result->string() : std::string();
    }

    test_support::TempFolder folder;
};

TEST_F(ResolvePath, ResolvesLinksDotsAndFilesNotYetWritten) {
    // Expected results start with the temporary folder's path as given, so that path must itself
    // be free of symbolic links.
    const std::string real = (folder.path() / "real").string();
    EXPECT_EQ(resolved(folder.path() / "real" / "kept.zip"), real + "/kept.zip");
    // new.zip does not exist: the folder part is resolved and the name is added unchanged.
    EXPECT_EQ(resolved(folder.path() / "real" / "new.zip"), real + "/new.zip");
    EXPECT_EQ(resolved(folder.path() / "linked" / "kept.zip"), real + "/kept.zip");
    EXPECT_EQ(resolved(folder.path() / "linked" / "new.zip"), real + "/new.zip");
    // A link at the file's own name is resolved as well, so the result names the target and not
    // the alias.
    EXPECT_EQ(resolved(folder.path() / "alias.zip"), real + "/kept.zip");
    EXPECT_EQ(resolved(folder.path() / "real" / "." / "new.zip"), real + "/new.zip");
    EXPECT_EQ(resolved(folder.path() / "real" / "deep" / ".." / "new.zip"), real + "/new.zip");
    // ".." after a link leaves the link's target, not the folder that holds the link.
    EXPECT_EQ(resolved(folder.path() / "toDeep" / ".." / "new.zip"), real + "/new.zip");
    // Brackets, the asterisk and bytes outside ASCII are ordinary characters of a name and come
    // back unchanged.
    EXPECT_EQ(resolved(folder.path() / "real" / "Caf\xC3\xA9 [1]*.zip"), real + "/Caf\xC3\xA9 [1]*.zip");
}

// The empty path is caught before the system is asked, so the message holds no system error text.
TEST(ResolvePathFailure, EmptyPathIsRefused) { EXPECT_EQ(resolvePath("").error(), "empty path"); }

}  // namespace
}  // namespace tessmora::services
