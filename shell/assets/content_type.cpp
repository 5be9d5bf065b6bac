/*
 * Picks the media type to serve a file under, in two stages. contentTypeFor first hands the bytes
 * to sniff, which tries fixed signatures and then the HTML patterns; when nothing matches,
 * byExtension decides from the path. Paths ending in ".svg" go straight to the extension. The
 * functions keep no state, and the results view string literals, so they stay valid for the whole
 * run.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tessmora::assets {
namespace {

// The size check comes first because subspan needs a range inside the bytes. The cast matters for
// prefixes such as 0x89, which is negative where char is signed and would never equal an unsigned
// byte.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t offset = 0) {
    if (bytes.size() < offset + prefix.size()) return false;
    return std::ranges::equal(bytes.subspan(offset, prefix.size()), prefix,
                              [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

bool isWhitespace(std::uint8_t b) { return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20; }

std::uint8_t upper(std::uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 'a' + 'A') : b; }

// The HTML patterns of the WHATWG sniffing rules: optional leading whitespace, a tag opener compared without
// case, then a space or ">".
bool looksLikeHtml(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::string_view, 17> openers = {
        "<!DOCTYPE HTML", "<HTML",  "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE", "<A",
        "<STYLE",         "<TITLE", "<B",    "<BODY",   "<BR",     "<P",  "<!--"};
    std::size_t start = 0;
    while (start < bytes.size() && isWhitespace(bytes[start])) ++start;
    const auto rest = bytes.subspan(start);
    return std::ranges::any_of(openers, [&](std::string_view opener) {
        // One byte must follow the opener, so an equal length is refused too; this keeps the read
        // of the terminator below in range.
        if (rest.size() <= opener.size()) return false;
        const bool matches = std::ranges::equal(rest.first(opener.size()), opener, [](std::uint8_t b, char c) {
            return upper(b) == static_cast<std::uint8_t>(c);
        });
        const std::uint8_t after = rest[opener.size()];
        // "<Bold" fails on "<B" because "o" follows, while "<body>" fails on "<B" but matches
        // "<BODY".
        return matches && (after == ' ' || after == '>');
    });
}

// Text types are not recognised from bytes at all; text falls through to the extension.
std::optional<std::string_view> sniff(std::span<const std::uint8_t> bytes) {
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n")) return "image/png";
    if (startsWith(bytes, "\xFF\xD8\xFF")) return "image/jpeg";
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return "image/gif";
    // Bytes 4 to 7 hold the container's size and vary, so they are skipped; "RIFF" alone also
    // opens other formats such as WAV.
    if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) return "image/webp";
    // The explicit length is needed because the literal starts with a zero byte: as a plain C
    // string it would be an empty prefix, which matches every file.
    if (startsWith(bytes, std::string_view("\0asm", 4))) return "application/wasm";
    if (startsWith(bytes, "%PDF-")) return "application/pdf";
    if (startsWith(bytes, "PK\x03\x04")) return "application/zip";
    if (looksLikeHtml(bytes)) return "text/html";
    return std::nullopt;
}

std::string_view byExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // The last dot of the whole path counts, so "/v1.2/LICENSE" yields "2/LICENSE", which matches
    // no extension below.
    if (dot == std::string_view::npos) return "application/octet-stream";
    const std::string_view extension = path.substr(dot + 1);
    // The standard script media type; the web view refuses module scripts served as anything else.
    if (isScriptPath(path)) return "text/javascript";
    if (extension == "css") return "text/css";
    if (extension == "html") return "text/html";
    if (extension == "svg") return "image/svg+xml";
    if (extension == "ico") return "image/vnd.microsoft.icon";
    if (extension == "json") return "application/json";
    return "application/octet-stream";
}

}  // namespace

bool isScriptPath(std::string_view path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

std::string_view contentTypeFor(std::string_view path, std::span<const std::uint8_t> bytes) {
    // An SVG that opens with "<!-- badge -->" would otherwise match the "<!--" pattern and be
    // served as text/html.
    if (!path.ends_with(".svg")) {
        if (const auto sniffed = sniff(bytes)) return *sniffed;
    }
    return byExtension(path);
}

}  // namespace tessmora::assets
