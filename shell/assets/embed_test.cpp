/*
 * Tests the path from a folder to an embedded set on small folders written for each test, and the
 * helpers for hashes and inline content beside it. Files go through embedFolder, and viewEmbedding
 * then lets lookupAsset read them back for comparison with the disk. Damaged streams and a missing
 * folder cover the failures, and a table of HTML snippets covers the search for inline content.
 */
#include "assets/embed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "assets/inline_content.h"
#include "assets/script_hash.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::assets {
namespace {

// Views the text without copying it, so the text must outlive the span. A temporary string passed
// within a larger expression lives until that expression ends, which is long enough for
// sha256Source to read it.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ScriptHash, IsTheBase64Sha256InPolicyForm) {
    // SHA-256 of "abc" from FIPS 180-2, Base64-encoded.
    EXPECT_EQ(sha256Source(bytesOf("abc")), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    EXPECT_EQ(sha256Source({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

TEST(EmbeddedAssetSet, DamagedStreamCountsAsNotFound) {
    static constexpr std::uint8_t damaged[] = {0x1B, 0x03, 0x00, 0xF8, 0xFF};  // a stream cut short
    static constexpr std::uint8_t trailing[] = {0x06, 0x06};                   // an empty stream, then more bytes
    const EmbeddedAssetSet set({{"/cut.js", damaged}, {"/trailing.js", trailing}}, {}, {});
    EXPECT_EQ(lookupAsset(set, "/cut.js"), std::nullopt);
    // This stream decodes to its end, yet the bytes left over make it a miss, so a lookup must
    // check that all stored bytes were consumed.
    EXPECT_EQ(lookupAsset(set, "/trailing.js"), std::nullopt);
}

TEST(EmbedFolder, StoresEveryFileAsBrotliWithSortedKeysAndHashes) {
    test_support::TempFolder folder;
    const std::string incompressible = [] {
        std::string bytes;
        // The fixed seed gives the same bytes on every run. It must not be zero, because xorshift
        // would then yield only zeros, which compress well.
        std::uint32_t state = 2463534242U;  // xorshift: bytes without structure
        for (int index = 0; index < 4096; ++index) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            bytes.push_back(static_cast<char>(state & 0xFF));
        }
        return bytes;
    }();
    folder.write("index.html", "<!doctype html><html></html>");
    folder.write("sw.js", "self.addEventListener('fetch', () => {});");
    folder.write("assets/b.js", std::string(10000, 'b'));
    folder.write("assets/noise.png", incompressible);
    folder.write("empty.txt", "");

    const auto embedding = embedFolder(folder.path());
    ASSERT_TRUE(embedding) << embedding.error();
    std::vector<std::string> keys;
    for (const EmbeddedFile& file : embedding->files) keys.push_back(file.key);
    // The order comes from sorting, not from writing: index.html was written first but comes
    // fourth.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"/assets/b.js", "/assets/noise.png", "/empty.txt", "/index.html", "/sw.js"}));

    const EmbeddedAssetSet set = viewEmbedding(*embedding);
    for (const std::string& key : keys) {
        // The leading slash has to go, since joining a path that starts at the root would discard
        // the temporary folder.
        EXPECT_EQ(lookupAsset(set, key), test_support::fileBytes(folder.path() / key.substr(1))) << key;
    }
    EXPECT_LT(set.find("/assets/b.js")->stored.size(), 100U);
    // Data that does not shrink is stored as uncompressed meta-blocks: a few bytes longer, never much more.
    EXPECT_LE(set.find("/assets/noise.png")->stored.size(), incompressible.size() + 16);

    // Hashes cover the plain bytes, not the stored Brotli streams, and only the two .js files
    // among the five count.
    std::vector<std::string> hashes = {sha256Source(bytesOf(std::string(10000, 'b'))),
                                       sha256Source(bytesOf("self.addEventListener('fetch', () => {});"))};
    std::ranges::sort(hashes);
    EXPECT_EQ(embedding->scriptHashes, hashes);
}

TEST(EmbedFolder, MissingFolderIsAnError) {
    test_support::TempFolder folder;
    const auto embedding = embedFolder(folder.path() / "dist");
    ASSERT_FALSE(embedding);
    EXPECT_NE(embedding.error().find("is not a folder"), std::string::npos);
}

TEST(GeneratedSource, NamesEveryKeyAsAnEscapedLiteral) {
    test_support::TempFolder folder;
    folder.write("a \"quoted\"\\name?.js", "x");
    const std::string source = generatedSource(embedFolder(folder.path()).value());
    // The quote, backslash and question mark become octal escapes. These end after three digits,
    // so the letters that follow, as in \134name, cannot be read as part of the escape.
    EXPECT_NE(source.find(R"("/a \042quoted\042\134name\077.js")"), std::string::npos);
    EXPECT_NE(source.find("const EmbeddedAssetSet& embeddedAssetSet()"), std::string::npos);
}

struct InlineCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case name on failure
    // instead of the raw bytes of the struct.
    friend void PrintTo(const InlineCase& c, std::ostream* out) { *out << c.name; }
    std::string_view html;
    std::vector<std::string_view> scripts;
    std::vector<std::string_view> styles;
};

class InlineContentCases : public testing::TestWithParam<InlineCase> {};

TEST_P(InlineContentCases, FindsInlineScriptsAndStyles) {
    const InlineContent content = findInlineContent(GetParam().html);
    EXPECT_EQ(content.scripts, GetParam().scripts);
    EXPECT_EQ(content.styles, GetParam().styles);
}

// The cases fix these rules: tag names match in any letter case but only as a whole, only an
// attribute named exactly src makes a script external, and an element without its end tag yields
// nothing. Case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineContentCases,
    testing::Values(
        InlineCase{"externalOnly",
                   R"(<script type="module" crossorigin src="./assets/index.js"></script><link rel="stylesheet">)",
                   {},
                   {}},
        InlineCase{"inlineScriptAndStyle", "<SCRIPT>a()</SCRIPT><style media=\"all\">p{}</style>", {"a()"}, {"p{}"}},
        InlineCase{"dataSrcIsNotSrc", "<script data-src=\"x\">b()</script>", {"b()"}, {}},
        InlineCase{"similarTagIgnored", "<scripts>c</scripts><script>d</script>", {"d"}, {}},
        InlineCase{"unclosedIgnored", "<script>e", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessmora::assets
