#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessmora {

// Turns the system's locale names, most wanted first (e.g. "de_AT.UTF-8", "de_AT", "de", "C"), into language tags
// for the web view ("de-AT", "de"): codeset and modifier dropped, "_" made "-", the C locale left out, duplicates
// removed. A system with only the C locale names no language and gets "en-US", as a browser without a preference
// would; the web view would otherwise report "C", which is no language tag.
std::vector<std::string> preferredLanguages(std::span<const std::string_view> localeNames);

}  // namespace tessmora
