#pragma once

// The contract between the page's IPC bridge and the shell. The bridge posts each command to ipcEndpoint + command
// identifier, with the body as bytes (JSON arguments encoded as UTF-8, or raw bytes unchanged), the arguments that
// travel beside raw bytes as text headers, the body's length in the body-length header, and this launch's key in
// the key header. export/desktop-services.ts holds the same command
// identifiers for the page.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/body_allocator.h"

namespace tessmora::services {

inline constexpr std::string_view ipcScheme = "ipc";
inline constexpr std::string_view ipcEndpoint = "ipc://localhost/";

// Command identifiers: service, "/", command. They are matched exactly, without decoding.
namespace commands {
inline constexpr std::string_view save = "dialog/save";
inline constexpr std::string_view writeFile = "fs/write-file";
inline constexpr std::string_view open = "fs/open";
inline constexpr std::string_view write = "fs/write";
}  // namespace commands

// Header names in lower case, the form in which requests store them.
namespace headerNames {
inline constexpr std::string_view key = "tessmora-ipc-key";
inline constexpr std::string_view origin = "origin";
inline constexpr std::string_view path = "path";
inline constexpr std::string_view options = "options";
inline constexpr std::string_view handle = "handle";
// The body's length in bytes as decimal digits. The shell reads no body whose length it does not know beforehand:
// that is how it keeps bodies within what a command carries, and how it sizes the one buffer they are read into.
inline constexpr std::string_view bodyLength = "tessmora-body-length";
}  // namespace headerNames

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
