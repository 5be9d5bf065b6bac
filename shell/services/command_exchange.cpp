/*
 * Takes a request through header check, body read and command, in that order, and stops at the
 * first failure with an error reply. Headers come first so that a request refused for them costs
 * no buffer and no read.
 */
#include "services/command_exchange.h"

#include <new>

namespace tessmora::services {
namespace {

// The reader runs inside the try as well, so a std::bad_alloc thrown there gives the same refusal.
std::expected<Bytes, std::string> takeBody(std::uint64_t length, const BodyReader& readBody) {
    try {
        Bytes body(length);
        if (auto read = readBody(body); !read) return std::unexpected(read.error());
        return body;
    } catch (const std::bad_alloc&) {
        return std::unexpected("refused: no memory for a body of " + std::to_string(length) + " bytes");
    }
}

}  // namespace

void runAdmittedCommand(NativeServices& services, CommandRequest request, std::uint64_t bodyLength,
                        const BodyReader& readBody, const SaveDialogRunner& runSaveDialog, CommandReplyHandler reply) {
    if (auto checked = services.checkHeaders(request); !checked) return reply(std::unexpected(checked.error()));
    auto body = takeBody(bodyLength, readBody);
    if (!body) return reply(std::unexpected(body.error()));
    request.body = std::move(*body);
    // The reply is handed over here, so nothing after this may call it.
    services.handle(request, runSaveDialog, std::move(reply));
}

}  // namespace tessmora::services
