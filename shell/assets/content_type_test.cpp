/*
 * Checks contentTypeFor against a table of paths and leading bytes, one generated test per row.
 * The rows cover signatures that win over the extension, the extension as fallback, SVG's
 * exemption from sniffing, and the octet-stream default.
 */
#include "assets/content_type.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tessmora::assets {
namespace {

// The name does double duty: it labels the row in failure output and becomes the test's suffix, so
// it must be unique and made of letters and digits.
struct TypeCase {
    const char* name;
    friend void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.name; }
    std::string_view path;
    std::string_view bytes;
    std::string_view expected;
};

class ContentType : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, FollowsBytesThenExtension) {
    // The span passed below views this local copy, which keeps zero bytes because it is built from
    // a view with a known length.
    const std::string bytes(GetParam().bytes);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(contentTypeFor(GetParam().path, {data, bytes.size()}), GetParam().expected);
}

using namespace std::string_view_literals;

// The sv suffix keeps embedded zeros: without it, "\0asm" would arrive as an empty view. In
// tagNeedsTerminator, "<Bold claims" starts like "<B" but has "o" where a space or ">" is
// required, and ".txt" has no mapping, so the default type is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentType,
    testing::Values(
        TypeCase{"pngBySignature", "/icons/icon-192.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
        TypeCase{"pngSignatureBeatsExtension", "/icons/icon.bin", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
        TypeCase{"webpBySignature", "/a.webp", "RIFF\x10\0\0\0WEBPVP8 "sv, "image/webp"},
        TypeCase{"wasmBySignature", "/assets/webp_enc-BpZvKflB.wasm", "\0asm\x01\0\0\0"sv, "application/wasm"},
        TypeCase{"wasmNeedsItsSignature", "/assets/broken.wasm", "not a module"sv, "application/octet-stream"},
        TypeCase{"htmlByMarkup", "/index.html", "<!doctype html>\n<html lang=\"en\">"sv, "text/html"},
        TypeCase{"htmlMarkupWithoutExtension", "/icons", "\n  <HTML>"sv, "text/html"},
        TypeCase{"htmlByExtension", "/page.html", "plain words"sv, "text/html"},
        TypeCase{"svgSkipsSniffing", "/assets/crestmark-DK_UCPkg.svg", "<!-- badge --><svg></svg>"sv, "image/svg+xml"},
        TypeCase{"script", "/assets/index-BViaQR91.js", "import{a}from'./x.js';"sv, "text/javascript"},
        TypeCase{"moduleScript", "/sw.mjs", "self.addEventListener('install',()=>{});"sv, "text/javascript"},
        TypeCase{"css", "/assets/index-BknUT5D8.css", ":root{color:#fff}"sv, "text/css"},
        TypeCase{"icon", "/favicon.ico", "\0\0\x01\0"sv, "image/vnd.microsoft.icon"},
        TypeCase{"json", "/data.json", "{}"sv, "application/json"},
        TypeCase{"manifestIsOctetStream", "/manifest.webmanifest", "{\"name\":\"Tessmora\"}"sv,
                 "application/octet-stream"},
        TypeCase{"noExtension", "/LICENSE", "MIT"sv, "application/octet-stream"},
        TypeCase{"tagNeedsTerminator", "/notes.txt", "<Bold claims"sv, "application/octet-stream"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessmora::assets
