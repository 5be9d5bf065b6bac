#pragma once

// Commands as the shell receives them. The page's IPC bridge (shell-bridge/ipc-bridge.ts) posts each command to
// ipcEndpoint + command identifier, with the body as bytes (JSON arguments encoded as UTF-8, or raw bytes
// unchanged), the arguments that travel beside raw bytes as text headers, the body's length in the body-length
// header, and this launch's key in the key header. The names come from shell-bridge/contract.json, which the page
// is built from too.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bridge_contract.h"
#include "services/body_allocator.h"

namespace tessmora::services {

inline constexpr std::string_view ipcScheme = contract::ipcScheme;
inline constexpr std::string_view ipcEndpoint = contract::ipcEndpoint;

// Command identifiers: service, "/", command. They are matched exactly, without decoding.
namespace commands {
inline constexpr std::string_view save = contract::saveCommand;
inline constexpr std::string_view writeFile = contract::writeFileCommand;
inline constexpr std::string_view open = contract::openCommand;
inline constexpr std::string_view write = contract::writeCommand;
}  // namespace commands

// Header names in lower case, the form in which requests store them.
namespace headerNames {
inline constexpr std::string_view key = contract::keyHeader;
inline constexpr std::string_view origin = "origin";
inline constexpr std::string_view path = contract::pathHeader;
inline constexpr std::string_view options = contract::optionsHeader;
inline constexpr std::string_view handle = contract::handleHeader;
// The body's length in bytes as decimal digits. The shell reads no body whose length it does not know beforehand:
// that is how it keeps bodies within what a command carries, and how it sizes the one buffer they are read into.
inline constexpr std::string_view bodyLength = contract::bodyLengthHeader;
}  // namespace headerNames

// `Bytes(n)` leaves its n bytes unset (see BodyAllocator): fill them before use.
using Bytes = std::vector<std::uint8_t, BodyAllocator<std::uint8_t>>;

struct CommandRequest {
    std::string command;
    Bytes body;
    std::map<std::string, std::string, std::less<>> headers;  // names in lower case
    std::string windowLabel;                                  // label of the window whose web view sent the request
    std::string pageAddress;                                  // that web view's current address
};

// HTTP header names are case-insensitive; requests keep them in lower case so lookups are exact.
void setHeader(CommandRequest& request, std::string_view name, std::string value);
const std::string* findHeader(const CommandRequest& request, std::string_view name);

// The command named by an ipc: request address, or empty when the address is not on the endpoint.
std::string commandFromAddress(std::string_view address);

struct CommandReply {
    enum class Kind { nothing, json, text };
    Kind kind = Kind::nothing;
    std::string body;
};

// A failure carries the error text with which the page's promise rejects.
using CommandResult = std::expected<CommandReply, std::string>;

// Receives a command's result, exactly once; a command that waits for the user calls it later, on another thread.
using CommandReplyHandler = std::function<void(CommandResult)>;

}  // namespace tessmora::services
