#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "bridge_contract.h"
#include "services/command.h"

namespace tessmora::services {

enum class Service { saveDialog, fileSystem };

// One entry of the permission set. Every grant is for local content only and carries no scope.
struct CommandGrant {
    Service service;
    std::string_view command;
    std::string_view windowLabel;
    std::uint64_t maxBodyBytes;  // the largest body the command legitimately carries
};

inline constexpr std::string_view mainWindowLabel = "main";

// JSON arguments (dialog options, a path) are small.
inline constexpr std::uint64_t maxArgumentBytes = 64 * 1024;
// Room for a ZIP archive's headers and names beyond the bytes of the results it holds.
inline constexpr std::uint64_t archiveHeadroom = 1024 * 1024;
// Bytes to write: at most a whole archive of the results of one convert run.
inline constexpr std::uint64_t maxWrittenBytes = contract::batchByteLimit + archiveHeadroom;

// The page may send these four commands and nothing else.
inline constexpr std::array<CommandGrant, 4> permissionSet{{
    {Service::saveDialog, commands::save, mainWindowLabel, maxArgumentBytes},
    {Service::fileSystem, commands::writeFile, mainWindowLabel, maxWrittenBytes},
    {Service::fileSystem, commands::open, mainWindowLabel, maxArgumentBytes},
    {Service::fileSystem, commands::write, mainWindowLabel, maxWrittenBytes},
}};

// Whether an address names something under the app origin, such as "tessmora://localhost/index.html". The "/"
// keeps look-alike hosts such as the origin followed by ".example" out.
bool isAppAddress(std::string_view address, std::string_view appOrigin);

// Local content: the web view shows a page of the app origin, and the request came from that origin (a frame of
// another origin inside the page sends its own Origin).
bool isLocalContent(const CommandRequest& request, std::string_view appOrigin);

// Runs before any handler and touches no state. The refusal text says why; it never reaches the user.
std::expected<CommandGrant, std::string> checkPermission(const CommandRequest& request, std::string_view launchKey,
                                                         std::string_view appOrigin);

// The body length that a granted request declares in its headers, if the command carries that much; checked before
// any byte of the body is read.
std::expected<std::uint64_t, std::string> checkDeclaredBodyLength(const CommandRequest& request,
                                                                  const CommandGrant& grant);

}  // namespace tessmora::services
