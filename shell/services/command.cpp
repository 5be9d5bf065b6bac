/*
 * Stores and finds request headers by lower-case name, and cuts the command identifier out of a
 * request address.
 */
#include "services/command.h"

#include <algorithm>
#include <cctype>

namespace tessmora::services {

void setHeader(CommandRequest& request, std::string_view name, std::string value) {
    std::string lowerName(name);
    // tolower is undefined for most negative values, so each character goes in as unsigned char.
    std::ranges::transform(lowerName, lowerName.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    request.headers.insert_or_assign(std::move(lowerName), std::move(value));
}

// `name` must already be in lower case, as it is not converted here. The pointer leads into the
// request's own map and is valid only while that entry exists.
const std::string* findHeader(const CommandRequest& request, std::string_view name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? nullptr : &found->second;
}

std::string commandFromAddress(std::string_view address) {
    if (!address.starts_with(ipcEndpoint)) return {};
    const std::string_view rest = address.substr(ipcEndpoint.size());
    // Without "?" or "#" the search gives npos and the whole rest is kept; "fs/open#a" gives
    // "fs/open".
    return std::string(rest.substr(0, rest.find_first_of("?#")));
}

}  // namespace tessmora::services
