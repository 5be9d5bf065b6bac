/*
 * Checks the path from address to response on a small folder that is written to disk, embedded and
 * then served. The fixture writes the files, and its serve method embeds them on the first call,
 * so a test can add files before that. Key resolution is tested apart from this, with hand-made
 * sets that hold only keys.
 */
#include "assets/serve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "assets/embed.h"
#include "assets/script_hash.h"
#include "test_support/temp_folder.h"

namespace tessmora::assets {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view origin = "tessmora://localhost";
constexpr std::string_view policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
constexpr std::string_view pageDocument =
    "<!doctype html>\n<html lang=\"en\"><body><div id=\"root\"></div></body></html>\n";
constexpr std::string_view styleSheet = ":root { color: #f0f4f8; }\n";
constexpr std::string_view bundle = "document.getElementById('root').textContent = 'Tessmora';\n";
constexpr std::string_view worker = "self.onmessage = () => {};\n";
// The sv suffix keeps the full length of the literal. Converted from a plain char pointer, the
// view would end at the first zero byte, which here is the very first one.
constexpr auto wasm = "\0asm\x01\0\0\0"sv;
constexpr auto png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0"sv;
constexpr std::string_view manifest = "{\"name\":\"Tessmora\"}\n";

std::string textOf(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Goes through sha256Source, so expected hashes already have the quoted form in which they stand
// in the policy.
std::string hashOf(std::string_view text) {
    return sha256Source({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

using Header = std::pair<std::string, std::string>;

// A small front-end folder shaped like the real one, embedded by the build step's own code.
class ServeAsset : public testing::Test {
  protected:
    ServeAsset() {
        folder.write("index.html", pageDocument);
        folder.write("assets/index-BknUT5D8.css", styleSheet);
        folder.write("assets/index-BViaQR91.js", bundle);
        folder.write("assets/webp.worker-DHISBQey.js", worker);
        folder.write("assets/webp_enc-BpZvKflB.wasm", wasm);
        folder.write("icons/icon-192.png", png);
        folder.write("manifest.webmanifest", manifest);
        // The name holds a two-byte UTF-8 character and a space, so it can only be reached if the
        // address is percent-decoded correctly.
        folder.write("Caf\xC3\xA9 menu.html", "<html>caf\xC3\xA9</html>");
    }

    // Embeds the folder on the first call and reuses the set afterwards; files written after that
    // call are not served.
    AssetResponse serve(std::string_view address) {
        if (!set) {
            embedding = embedFolder(folder.path()).value();
            // The set only views the data in `embedding`, so that is stored in the fixture first.
            // Being declared before `set`, it is also destroyed after it.
            set.emplace(viewEmbedding(embedding));
        }
        return serveAsset({*set, policy, origin}, address);
    }

    test_support::TempFolder folder;
    FolderEmbedding embedding;
    std::optional<EmbeddedAssetSet> set;
};

struct ServeCase {
    const char* name;
    // Lets GoogleTest name the case in its messages instead of dumping the struct's bytes.
    friend void PrintTo(const ServeCase& c, std::ostream* out) { *out << c.name; }
    std::string_view address;
    std::string_view body;
    std::string_view contentType;
};

class ServeAssetCases : public ServeAsset, public testing::WithParamInterface<ServeCase> {};

TEST_P(ServeAssetCases, AnswersFromTheSet) {
    const AssetResponse response = serve(GetParam().address);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(textOf(response.body), GetParam().body);
    EXPECT_EQ(response.contentType, GetParam().contentType);
    EXPECT_EQ(response.allowOrigin, origin);
    // A policy is expected exactly on HTML answers, including those where the page document stands
    // in for a missing file.
    EXPECT_EQ(response.policy.has_value(), GetParam().contentType == "text/html");
}

// Most cases end at the page document, each for its own reason. "/icons" has no file, no ".html"
// and no index, so the last candidate answers. Paths with ".." are compared as written and match
// no key. "%2D" decodes to "-" and finds the style sheet, and "Caf%C3%A9%20menu" finds its file
// once ".html" is added. A lone "%E9" is not valid UTF-8, so its repaired form matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServeAssetCases,
    testing::Values(
        ServeCase{"startAddress", "tessmora://localhost/index.html", pageDocument, "text/html"},
        ServeCase{"bareOrigin", "tessmora://localhost", pageDocument, "text/html"},
        ServeCase{"originWithSlash", "tessmora://localhost/", pageDocument, "text/html"},
        ServeCase{"query", "tessmora://localhost/index.html?lang=de", pageDocument, "text/html"},
        ServeCase{"fragment", "tessmora://localhost/index.html#x", pageDocument, "text/html"},
        ServeCase{"trailingSlash", "tessmora://localhost/index.html/", pageDocument, "text/html"},
        ServeCase{"withoutHtmlExtension", "tessmora://localhost/index", pageDocument, "text/html"},
        ServeCase{"missingFile", "tessmora://localhost/assets/missing.png", pageDocument, "text/html"},
        ServeCase{"folderWithoutIndex", "tessmora://localhost/icons", pageDocument, "text/html"},
        ServeCase{"dotDotStaysInside", "tessmora://localhost/assets/../../../etc/passwd", pageDocument, "text/html"},
        ServeCase{"dotDotIsNotNormalised", "tessmora://localhost/icons/../manifest.webmanifest", pageDocument,
                  "text/html"},
        ServeCase{"otherOrigin", "https://example.org/assets/index-BknUT5D8.css", pageDocument, "text/html"},
        ServeCase{"styleSheet", "tessmora://localhost/assets/index-BknUT5D8.css", styleSheet, "text/css"},
        ServeCase{"percentEncoded", "tessmora://localhost/assets/index%2DBknUT5D8.css", styleSheet, "text/css"},
        ServeCase{"styleSheetWithQuery", "tessmora://localhost/assets/index-BknUT5D8.css?v=2#top", styleSheet,
                  "text/css"},
        ServeCase{"script", "tessmora://localhost/assets/index-BViaQR91.js", bundle, "text/javascript"},
        ServeCase{"wasm", "tessmora://localhost/assets/webp_enc-BpZvKflB.wasm", wasm, "application/wasm"},
        ServeCase{"icon", "tessmora://localhost/icons/icon-192.png", png, "image/png"},
        ServeCase{"manifest", "tessmora://localhost/manifest.webmanifest", manifest, "application/octet-stream"},
        ServeCase{"nonAsciiName", "tessmora://localhost/Caf%C3%A9%20menu", "<html>caf\xC3\xA9</html>", "text/html"},
        ServeCase{"invalidUtf8", "tessmora://localhost/Caf%E9%20menu", pageDocument, "text/html"},
        ServeCase{"badEscape", "tessmora://localhost/assets/%zz.css", pageDocument, "text/html"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServeAsset, PageDocumentCarriesThePolicyWithSortedScriptHashes) {
    std::array hashes = {hashOf(bundle), hashOf(worker)};
    // The set lists script hashes in ascending byte order, whatever the file names, so the
    // expected ones are sorted the same way.
    std::ranges::sort(hashes);
    const AssetResponse response = serve("tessmora://localhost/index.html");
    ASSERT_TRUE(response.policy);
    EXPECT_EQ(*response.policy, "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' " + hashes[0] + " " +
                                    hashes[1] + "; style-src 'self'");
}

TEST_F(ServeAsset, InlineScriptsOfADocumentAreAdmittedByHash) {
    // Written before the first call to serve, so the file is part of the embedding.
    folder.write("help.html", "<html><script>window.x = 1;</script><style>p{}</style></html>");
    const AssetResponse response = serve("tessmora://localhost/help");
    ASSERT_TRUE(response.policy);
    // The hash covers exactly the characters between the tags; a single extra space would change
    // it.
    EXPECT_NE(response.policy->find(hashOf("window.x = 1;")), std::string::npos);
    // style-src had only 'self', so the style's hash must follow it directly.
    EXPECT_NE(response.policy->find("style-src 'self' " + hashOf("p{}")), std::string::npos);
}

TEST_F(ServeAsset, MissingPageDocumentIsAServerError) {
    // A folder of its own is needed because the fixture's always contains index.html, which would
    // answer any address.
    test_support::TempFolder bare;
    bare.write("assets/a.css", styleSheet);
    const FolderEmbedding bareEmbedding = embedFolder(bare.path()).value();
    const EmbeddedAssetSet bareSet = viewEmbedding(bareEmbedding);
    // The message shows the path as it was looked up: "%2E" has become "." and "?x" is gone.
    const AssetResponse response = serveAsset({bareSet, policy, origin}, "tessmora://localhost/assets/b%2Ecss?x");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.contentType, "text/plain");
    EXPECT_EQ(textOf(response.body), "asset not found: assets/b.css");
    EXPECT_EQ(response.allowOrigin, origin);
    EXPECT_FALSE(response.policy);
}

TEST_F(ServeAsset, HeadersRepeatTheContentType) {
    const auto page = responseHeaders(serve("tessmora://localhost/"));
    // ASSERT stops the test here if the count differs, before the indexing below could run past
    // the end.
    ASSERT_EQ(page.size(), 3U);
    EXPECT_EQ(page[0], Header("Content-Type", "text/html"));
    EXPECT_EQ(page[1].first, "Content-Security-Policy");
    EXPECT_EQ(page[2], Header("Access-Control-Allow-Origin", std::string(origin)));
    const auto style = responseHeaders(serve("tessmora://localhost/assets/index-BknUT5D8.css"));
    // A style sheet carries no policy, so only the type and the allowed origin are left.
    ASSERT_EQ(style.size(), 2U);
    EXPECT_EQ(style[0], Header("Content-Type", "text/css"));
}

// Key resolution on its own: which of the four candidates answers, in order.
struct KeyCase {
    const char* name;
    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
    std::vector<std::string_view> keys;
    std::string_view path;
    std::optional<std::string_view> expected;
};

class ResolveKey : public testing::TestWithParam<KeyCase> {};

TEST_P(ResolveKey, TriesFourCandidatesInOrder) {
    static constexpr std::uint8_t stored[] = {0x06};  // contents play no part in resolution
    std::vector<EmbeddedAsset> assets;
    // Each asset views a key of the test parameter and the static byte array, and both outlive the
    // set.
    for (const std::string_view key : GetParam().keys) assets.push_back({key, stored});
    const EmbeddedAssetSet set(std::move(assets), {}, {});
    EXPECT_EQ(resolveKey(set, GetParam().path), GetParam().expected);
}

// The first four cases take away the winning candidate one at a time, so "icons" moves from the
// exact key to ".html", to the folder's index and at last to the page document. "/a.css" must not
// turn into "//a.css", and "a.css" does not match "/A.css". Without "/index.html" there is nothing
// to fall back on, so the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveKey,
    testing::Values(
        KeyCase{"exactFirst", {"/icons", "/icons.html", "/icons/index.html", "/index.html"}, "icons", "/icons"},
        KeyCase{"htmlSecond", {"/icons.html", "/icons/index.html", "/index.html"}, "icons", "/icons.html"},
        KeyCase{"folderIndexThird", {"/icons/index.html", "/index.html"}, "icons", "/icons/index.html"},
        KeyCase{"pageDocumentLast", {"/icons/icon-192.png", "/index.html"}, "icons", "/index.html"},
        KeyCase{"leadingSlashKept", {"/a.css", "/index.html"}, "/a.css", "/a.css"},
        KeyCase{"caseSensitive", {"/A.css", "/index.html"}, "a.css", "/index.html"},
        KeyCase{"nothingAtAll", {"/a.css"}, "b.css", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessmora::assets
