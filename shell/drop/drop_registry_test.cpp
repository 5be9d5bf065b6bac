#include "drop/drop_registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "drop/dropped_file.h"
#include "test_support/temp_folder.h"

namespace tessmora::drop {
namespace {

constexpr std::string_view origin = "tessmora://localhost";

std::string textOf(const assets::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(DescribeDroppedFile, TellsNameSizeTimeAndTypeWithoutReading) {
    const test_support::TempFolder folder;
    folder.write("Café photo.JPG", "12345");
    const auto path = folder.path() / "Café photo.JPG";
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    const auto file = describeDroppedFile(path);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->path, path);
    EXPECT_EQ(file->name, "Café photo.JPG");
    EXPECT_EQ(file->size, 5u);
    EXPECT_EQ(file->mediaType, "image/jpeg");
    EXPECT_EQ(file->lastModified, 1'700'000'000'123);
    EXPECT_TRUE(file->readable());
}

TEST(DescribeDroppedFile, FollowsLinksAndRefusesWhatIsNoRegularFile) {
    const test_support::TempFolder folder;
    folder.write("real.png", "png");
    std::filesystem::create_symlink(folder.path() / "real.png", folder.path() / "link.png");
    std::filesystem::create_directory(folder.path() / "folder.png");

    const auto linked = describeDroppedFile(folder.path() / "link.png");
    ASSERT_TRUE(linked) << linked.error();
    EXPECT_EQ(linked->name, "link.png");
    EXPECT_EQ(linked->size, 3u);
    EXPECT_FALSE(describeDroppedFile(folder.path() / "folder.png"));
    EXPECT_FALSE(describeDroppedFile(folder.path() / "missing.png"));
}

TEST(DescribeDroppedFile, AFileAboveTheLimitIsNotReadable) {
    const test_support::TempFolder folder;
    folder.write("exact.png", "");
    folder.write("over.png", "");
    std::filesystem::resize_file(folder.path() / "exact.png", readableSizeLimit);  // sparse: nothing is written
    std::filesystem::resize_file(folder.path() / "over.png", readableSizeLimit + 1);
    EXPECT_TRUE(describeDroppedFile(folder.path() / "exact.png")->readable());
    const auto over = describeDroppedFile(folder.path() / "over.png");
    EXPECT_EQ(over->size, readableSizeLimit + 1);
    EXPECT_FALSE(over->readable());
}

class DropRegistryTest : public testing::Test {
  protected:
    DroppedFile dropped(std::string_view name, std::string_view bytes) const {
        folder_.write(name, bytes);
        return *describeDroppedFile(folder_.path() / name);
    }

    std::string address(std::string_view token, std::size_t index) const {
        return std::string(origin) + droppedFilePath(token, index);
    }

    test_support::TempFolder folder_;
    DropRegistry registry_{std::string(origin)};
};

TEST_F(DropRegistryTest, ServesEachDroppedFileOnceWithItsType) {
    const std::vector files = {dropped("a.png", "first"), dropped("b", "second")};
    const auto token = registry_.open(files);
    ASSERT_TRUE(token);

    const auto first = registry_.serve(address(*token, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->contentType, "image/png");
    EXPECT_EQ(textOf(first->body), "first");
    const auto second = registry_.serve(address(*token, 1) + "?again#x");
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(second->contentType, "application/octet-stream");
    EXPECT_EQ(textOf(second->body), "second");

    EXPECT_EQ(registry_.serve(address(*token, 0))->status, 404);
    EXPECT_EQ(registry_.serve(address(*token, 1))->status, 404);
}

// A dropped file is the user's data, not part of the app: shown through its address (an SVG with a script, an
// HTML file) it must stay inert rather than run with the app origin.
TEST_F(DropRegistryTest, ServesDroppedFilesAsInertDownloads) {
    const std::vector files = {dropped("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'><script/></svg>")};
    const auto token = registry_.open(files);
    ASSERT_TRUE(token);
    const auto served = registry_.serve(address(*token, 0));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    const auto headers = assets::responseHeaders(*served);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", "image/svg+xml"},
        {"Content-Security-Policy", "sandbox"},
        {"Access-Control-Allow-Origin", std::string(origin)},
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Disposition", "attachment"},
    };
    EXPECT_EQ(headers, expected);
}

TEST_F(DropRegistryTest, TokensAre256RandomBitsAndDifferEveryDrop) {
    const std::vector files = {dropped("a.png", "a")};
    std::set<std::string> tokens;
    for (int drop = 0; drop < 20; ++drop) {
        const auto token = registry_.open(files);
        ASSERT_TRUE(token);
        EXPECT_EQ(token->size(), 64u);
        EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(*token);
    }
    EXPECT_EQ(tokens.size(), 20u);
}

TEST_F(DropRegistryTest, OnlyTheCurrentOpenDropIsReadable) {
    const std::vector files = {dropped("a.png", "a"), dropped("b.png", "b")};
    const auto earlier = registry_.open(files);
    const auto later = registry_.open(files);
    EXPECT_EQ(registry_.serve(address(*earlier, 0))->status, 404);
    EXPECT_EQ(registry_.serve(address(*later, 0))->status, 200);

    registry_.close(*earlier);  // a stale close leaves the later drop alone
    registry_.close(*later);
    EXPECT_EQ(registry_.serve(address(*later, 1))->status, 404);
}

TEST_F(DropRegistryTest, RefusesAddressesThatNameNoUnreadFile) {
    const std::vector files = {dropped("a.png", "a")};
    const auto token = registry_.open(files);
    const std::string base = std::string(origin) + "/dropped-file/";
    for (const std::string& wrong :
         {base + *token + "/1", base + *token + "/-1", base + *token + "/0x", base + *token + "/", base + *token,
          base + "0123/0", base, base + std::string(64, '0') + "/0"}) {
        const auto response = registry_.serve(wrong);
        ASSERT_TRUE(response) << wrong;
        EXPECT_EQ(response->status, 404) << wrong;
    }
    EXPECT_EQ(registry_.serve(address(*token, 0))->status, 200);
}

TEST_F(DropRegistryTest, LeavesOtherAddressesToTheAssetServer) {
    const std::vector files = {dropped("a.png", "a")};
    const auto token = registry_.open(files);
    for (const std::string& other :
         {std::string(origin) + "/index.html", std::string(origin), "other://localhost" + droppedFilePath(*token, 0),
          std::string(origin) + "/assets" + droppedFilePath(*token, 0)}) {
        EXPECT_FALSE(registry_.serve(other)) << other;
    }
    EXPECT_EQ(registry_.serve(address(*token, 0))->status, 200);
}

TEST_F(DropRegistryTest, NeverReadsAFileAboveTheLimit) {
    DroppedFile large = dropped("large.png", "");
    std::filesystem::resize_file(large.path, readableSizeLimit + 1);
    large = *describeDroppedFile(large.path);
    DroppedFile grown = dropped("grown.png", "small at the drop");
    std::filesystem::resize_file(grown.path, readableSizeLimit + 1);
    const std::vector files = {large, grown};

    const auto token = registry_.open(files);
    EXPECT_EQ(registry_.serve(address(*token, 0))->status, 404);
    EXPECT_EQ(registry_.serve(address(*token, 1))->status, 404);
}

TEST_F(DropRegistryTest, KnowsTheAppsOwnPages) {
    EXPECT_TRUE(registry_.isAppPage("tessmora://localhost/index.html"));
    EXPECT_TRUE(registry_.isAppPage("tessmora://localhost/"));
    for (const std::string_view other : {"tessmora://localhost", "tessmora://localhost.example/index.html",
                                         "https://example.com/tessmora://localhost/", "about:blank", ""}) {
        EXPECT_FALSE(registry_.isAppPage(other)) << other;
    }
}

TEST_F(DropRegistryTest, AFileGoneSinceTheDropIsNotFound) {
    const std::vector files = {dropped("a.png", "a")};
    const auto token = registry_.open(files);
    std::filesystem::remove(files[0].path);
    EXPECT_EQ(registry_.serve(address(*token, 0))->status, 404);
}

}  // namespace
}  // namespace tessmora::drop
