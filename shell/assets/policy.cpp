/*
 * Adds hash sources to a content security policy by taking the text apart and putting it together
 * again. parsePolicy splits it into directives, appendHashes extends script-src and then style-src
 * in that list, and render joins the list into one header line. Directives keep their order, and
 * new ones go to the end.
 */
#include "assets/policy.h"

#include <algorithm>
#include <ranges>
#include <utility>
#include <vector>

namespace tessmora::assets {
namespace {

struct Directive {
    std::string name;
    std::vector<std::string> sources;
};

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<Directive> parsePolicy(std::string_view policy) {
    std::vector<Directive> directives;
    for (const auto part : policy | std::views::split(';')) {
        const std::string_view text = trim(std::string_view(part.begin(), part.end()));
        // Empty parts, such as the one after a closing ";", are dropped, so every stored directive
        // has a name.
        if (text.empty()) continue;
        Directive directive;
        for (const auto word : text | std::views::split(' ')) {
            const std::string_view token(word.begin(), word.end());
            if (token.empty()) continue;
            if (directive.name.empty()) {
                directive.name = token;
            } else {
                directive.sources.emplace_back(token);
            }
        }
        directives.push_back(std::move(directive));
    }
    return directives;
}

void appendHashes(std::vector<Directive>& directives, std::string_view name, std::span<const std::string_view> hashes) {
    if (hashes.empty()) return;
    // The first directive of that name gains the hashes, which is also the one browsers honour
    // when a name is repeated.
    auto directive = std::ranges::find(directives, name, &Directive::name);
    if (directive == directives.end()) {
        directives.push_back(Directive{std::string(name), {}});
        // push_back may move the vector's storage, so the iterator is taken anew.
        directive = std::prev(directives.end());
    }
    // 'self' goes in before the hashes and is not added twice. An existing 'none' stays, since it
    // has no effect beside other sources.
    if (std::ranges::find(directive->sources, "'self'") == directive->sources.end()) {
        directive->sources.emplace_back("'self'");
    }
    directive->sources.insert(directive->sources.end(), hashes.begin(), hashes.end());
}

std::string render(const std::vector<Directive>& directives) {
    std::string header;
    for (const Directive& directive : directives) {
        if (!header.empty()) header += "; ";
        header += directive.name;
        for (const std::string& source : directive.sources) {
            header += ' ';
            header += source;
        }
    }
    return header;
}

}  // namespace

std::string buildPolicyHeader(std::string_view policy, const PolicyHashes& hashes) {
    std::vector<Directive> directives = parsePolicy(policy);
    appendHashes(directives, "script-src", hashes.scripts);
    appendHashes(directives, "style-src", hashes.styles);
    return render(directives);
}

}  // namespace tessmora::assets
