#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "services/command.h"

namespace tessmora::services {

enum class Service { saveDialog, fileSystem };

// One entry of the permission set. Every grant is for local content only and carries no scope.
struct CommandGrant {
    Service service;
    std::string_view command;
    std::string_view windowLabel;
};

inline constexpr std::string_view mainWindowLabel = "main";

// The page may send these four commands and nothing else.
inline constexpr std::array<CommandGrant, 4> permissionSet{{
    {Service::saveDialog, commands::save, mainWindowLabel},
    {Service::fileSystem, commands::writeFile, mainWindowLabel},
    {Service::fileSystem, commands::open, mainWindowLabel},
    {Service::fileSystem, commands::write, mainWindowLabel},
}};

// Local content: the web view shows a page of the app origin, and the request came from that origin (a frame of
// another origin inside the page sends its own Origin).
bool isLocalContent(const CommandRequest& request, std::string_view appOrigin);

// Runs before any handler and touches no state. The refusal text says why; it never reaches the user.
std::expected<CommandGrant, std::string> checkPermission(const CommandRequest& request, std::string_view launchKey,
                                                         std::string_view appOrigin);

}  // namespace tessmora::services
