/*
 * Compares the asset set compiled into the program with its source folder, which is read from disk
 * when the test runs. One test walks the folder and checks contents, count and script hashes; the
 * other checks how strictly keys match and that results are independent copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/content_type.h"
#include "assets/embed.h"
#include "assets/embedded_asset_set.h"
#include "assets/script_hash.h"
#include "test_support/file_bytes.h"

namespace tessmora::assets {
namespace {

// The set compiled into the executables holds exactly the built front-end folder.
TEST(EmbeddedAssetSet, RoundTripsEveryFileOfTheFrontEndFolder) {
    const std::filesystem::path folder = TESSMORA_FRONTEND_DIR;
    const EmbeddedAssetSet& set = embeddedAssetSet();
    std::vector<std::string> expectedHashes;
    std::size_t fileCount = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++fileCount;
        const std::string key = keyFor(folder, entry.path());
        const Bytes plain = test_support::fileBytes(entry.path());
        EXPECT_EQ(lookupAsset(set, key), plain) << key;
        if (isScriptPath(key)) expectedHashes.push_back(sha256Source(plain));
    }
    // The loop shows that every file is in the set; equal counts show that the set holds nothing
    // else.
    EXPECT_EQ(set.assets().size(), fileCount);
    ASSERT_FALSE(expectedHashes.empty()) << "the interface bundle is a script file";
    // Directory iteration has no fixed order, while the set lists its hashes in ascending order.
    std::ranges::sort(expectedHashes);
    ASSERT_EQ(set.scriptHashes().size(), expectedHashes.size());
    for (std::size_t index = 0; index < expectedHashes.size(); ++index) {
        EXPECT_EQ(set.scriptHashes()[index], expectedHashes[index]);
        // 8 characters of opening quote and prefix, 44 of Base64 for 32 bytes, and the closing
        // quote make 53.
        EXPECT_EQ(set.scriptHashes()[index].size(), 53U);
    }
    EXPECT_TRUE(set.documentHashes("/index.html").scripts.empty());
    EXPECT_TRUE(set.documentHashes("/index.html").styles.empty());
}

TEST(EmbeddedAssetSet, LookupIsExactAndFreshEachTime) {
    const EmbeddedAssetSet& set = embeddedAssetSet();
    auto first = lookupAsset(set, "/index.html");
    ASSERT_TRUE(first);
    first->assign(first->size(), 0);  // a caller's buffer is its own
    EXPECT_NE(lookupAsset(set, "/index.html"), first);
    // Keys are not normalised: a missing slash, another case and an added slash are all misses.
    EXPECT_EQ(lookupAsset(set, "index.html"), std::nullopt);
    EXPECT_EQ(lookupAsset(set, "/INDEX.HTML"), std::nullopt);
    EXPECT_EQ(lookupAsset(set, "/index.html/"), std::nullopt);
}

}  // namespace
}  // namespace tessmora::assets
