/*
 * Cleans each locale name in turn and appends its tag unless the list already has it, so the first
 * mention fixes a language's rank.
 */
#include "preferred_languages.h"

#include <algorithm>

namespace tessmora {

std::vector<std::string> preferredLanguages(std::span<const std::string_view> localeNames) {
    std::vector<std::string> tags;
    for (std::string_view name : localeNames) {
        // Without either character the whole name stays. "C.UTF-8" becomes "C" here, which is why
        // the cut comes before the test below.
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX") continue;
        std::string tag(name);
        std::ranges::replace(tag, '_', '-');
        if (std::ranges::find(tags, tag) == tags.end()) tags.push_back(std::move(tag));
    }
    if (tags.empty()) tags.emplace_back("en-US");
    return tags;
}

}  // namespace tessmora
