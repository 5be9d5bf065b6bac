#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "services/command.h"
#include "services/native_services.h"
#include "services/save_command.h"

namespace tessmora::services {

// Fills `into` with exactly its length of body bytes and makes sure the body ends there; the error says why not.
using BodyReader = std::function<std::expected<void, std::string>(std::span<std::uint8_t> into)>;

// Takes one request that `NativeServices::admit` let in, with the body length it declared, to its reply, on a
// worker thread: the headers are checked in full first, then the body is read into one buffer of that length, then
// the command runs. Any failure on the way, one to allocate the buffer included, is a refused request. `reply` is
// called exactly once; a save calls it when the user has answered.
void runAdmittedCommand(NativeServices& services, CommandRequest request, std::uint64_t bodyLength,
                        const BodyReader& readBody, const SaveDialogRunner& runSaveDialog, CommandReplyHandler reply);

}  // namespace tessmora::services
