/*
 * Picks the inline script and style bodies out of an HTML text by plain text search, without
 * building a document tree. findInlineContent walks the text once per element kind, and
 * nextElement hands it one element at a time together with the position where the next search
 * starts. The bodies are views into the caller's text, so that text must outlive the result.
 */
#include "assets/inline_content.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace tessmora::assets {
namespace {

// tolower is undefined for negative values, which bytes from 0x80 up become where char is signed;
// the cast prevents that.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    // substr throws for a start past the end, so `from` is clamped and such a search simply finds
    // nothing. The result counts from the start of `text`, not from `from`.
    const auto found = std::ranges::search(text.substr(std::min(from, text.size())), needle,
                                           [](char a, char b) { return lower(a) == lower(b); });
    return found.empty() ? std::string_view::npos : static_cast<std::size_t>(found.begin() - text.begin());
}

bool hasSrcAttribute(std::string_view tag) {
    for (std::size_t at = findNoCase(tag, "src", 0); at != std::string_view::npos;
         at = findNoCase(tag, "src", at + 1)) {
        // White space before and "=" after tell the attribute from its look-alikes: " data-src="
        // fails the first test, " srcset=" the second.
        const bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        std::size_t next = at + 3;
        while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next]))) ++next;
        if (startsWord && next < tag.size() && tag[next] == '=') return true;
    }
    return false;
}

struct Element {
    std::string_view openingTag;  // between "<name" and ">"
    std::string_view body;
    std::size_t end;
};

// The next element called `name` from `from` on; an element that is never closed ends the scan.
std::optional<Element> nextElement(std::string_view html, std::string_view name, std::size_t from) {
    std::string opener = "<";
    opener += name;
    std::string closer = "</";
    closer += name;
    for (std::size_t start = findNoCase(html, opener, from); start != std::string_view::npos;
         start = findNoCase(html, opener, start + 1)) {
        const std::size_t afterName = start + opener.size();
        if (afterName >= html.size()) return std::nullopt;
        const char next = html[afterName];
        if (next != '>' && next != '/' && !std::isspace(static_cast<unsigned char>(next))) continue;  // e.g. <scripts>
        const std::size_t tagEnd = html.find('>', afterName);
        if (tagEnd == std::string_view::npos) return std::nullopt;
        const std::size_t close = findNoCase(html, closer, tagEnd + 1);
        if (close == std::string_view::npos) return std::nullopt;
        // `end` points at the closing tag, whose "/" keeps it from matching the opener, so the
        // next search moves past this element.
        return Element{html.substr(afterName, tagEnd - afterName), html.substr(tagEnd + 1, close - tagEnd - 1), close};
    }
    return std::nullopt;
}

}  // namespace

InlineContent findInlineContent(std::string_view html) {
    InlineContent content;
    for (auto element = nextElement(html, "script", 0); element; element = nextElement(html, "script", element->end)) {
        if (!hasSrcAttribute(element->openingTag)) content.scripts.push_back(element->body);
    }
    for (auto element = nextElement(html, "style", 0); element; element = nextElement(html, "style", element->end)) {
        content.styles.push_back(element->body);
    }
    return content;
}

}  // namespace tessmora::assets
