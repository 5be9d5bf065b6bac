#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tessmora::assets {

// Hash sources that a page document's policy must admit besides 'self'.
struct PolicyHashes {
    std::span<const std::string_view> scripts;  // the set's script files, then the document's inline scripts
    std::span<const std::string_view> styles;   // the document's inline styles
};

// The content security policy header of a page document: the configured policy with the script hashes appended
// to script-src and the style hashes to style-src. A directive that gains hashes keeps (or gets) 'self', since a
// hash source alone would shut out the bundle's own files.
std::string buildPolicyHeader(std::string_view policy, const PolicyHashes& hashes);

}  // namespace tessmora::assets
