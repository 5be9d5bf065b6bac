/*
 * Turns the path text that a page sends into a file system path, and a path into its absolute form
 * with links resolved. A header is percent-decoded once and then read as a plain path or as a
 * "file:" URL. A URL's path is decoded a second time and returns through pathFromText, so the
 * check for NUL sees the text after its last decoding.
 */
#include "services/path_resolution.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "text/percent_decoding.h"

namespace tessmora::services {
namespace {

// Takes unsigned char because tolower is undefined for the negative values that a plain char may
// hold.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The caller has already matched "file:" in some mix of cases; only its length matters here.
std::expected<std::filesystem::path, std::string> pathFromFileUrl(std::string_view url) {
    std::string_view rest = url.substr(std::string_view("file:").size());
    // Cut before decoding, so an encoded "%3F" stays part of the file name while a bare "?" starts
    // the query.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equalsIgnoringCase(host, "localhost")) {
            return std::unexpected("not a local file URL: " + std::string(url));
        }
        rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    }
    // Refuses relative forms: "file:a.zip" leaves "a.zip", while "file:/tmp/a.zip" passes.
    if (!rest.starts_with('/')) return std::unexpected("not a local file URL: " + std::string(url));
    // The URL's own path is percent-encoded too.
    std::optional<std::string> decoded = text::percentDecodeUtf8(rest);
    if (!decoded) return std::unexpected("file URL path is not valid UTF-8: " + std::string(url));
    // The text starts with "/", so it cannot be taken for a URL again and the recursion ends after
    // one step.
    return pathFromText(*decoded);
}

}  // namespace

std::expected<std::filesystem::path, std::string> pathFromHeader(std::string_view headerValue) {
    std::optional<std::string> decoded = text::percentDecodeUtf8(headerValue);
    if (!decoded) return std::unexpected("path is not valid UTF-8: " + std::string(headerValue));
    return pathFromText(*decoded);
}

std::expected<std::filesystem::path, std::string> pathFromText(std::string_view text) {
    if (text.size() >= 5 && equalsIgnoringCase(text.substr(0, 5), "file:")) return pathFromFileUrl(text);
    // The system reads a path only up to a NUL: "a.zip\0.txt" would name a.zip. No file name holds one.
    if (text.find('\0') != std::string_view::npos) return std::unexpected(std::string("path holds a NUL character"));
    return std::filesystem::path(text);
}

std::expected<std::filesystem::path, std::string> resolvePath(const std::filesystem::path& path) {
    if (path.empty()) return std::unexpected("empty path");
    std::error_code error;
    // Made absolute first, because a relative path of which no part exists would otherwise come
    // back relative.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
        if (!error) return resolved;
    }
    // Reached when either step fails; error then holds the code of the step that failed.
    return std::unexpected("cannot resolve " + path.string() + ": " + error.message());
}

}  // namespace tessmora::services
