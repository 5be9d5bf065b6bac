#pragma once

#include <string_view>
#include <vector>

namespace tessmora::assets {

// The bodies of a page document's inline scripts (script elements without a src attribute) and style elements,
// which the policy admits only by their hashes.
struct InlineContent {
    std::vector<std::string_view> scripts;
    std::vector<std::string_view> styles;
};

InlineContent findInlineContent(std::string_view html);

}  // namespace tessmora::assets
