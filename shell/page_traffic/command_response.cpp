/*
 * Maps a command's outcome to the status, content type and body of one answer, which names the app
 * origin as its allowed reader and carries no policy.
 */
#include "page_traffic/command_response.h"

namespace tessmora::page_traffic {
namespace {

assets::Bytes bytesOf(std::string_view text) { return assets::Bytes(text.begin(), text.end()); }

}  // namespace

assets::AssetResponse commandResponse(const services::CommandResult& result, std::string_view appOrigin) {
    constexpr std::string_view text = "text/plain; charset=utf-8";
    const std::string origin(appOrigin);
    // Must stay ahead of the switch: a failed result holds no reply, so reading `result->kind`
    // would be undefined.
    if (!result) return {400, std::string(text), std::nullopt, origin, bytesOf(result.error())};
    switch (result->kind) {
        case services::CommandReply::Kind::nothing:
            return {204, std::string(text), std::nullopt, origin, {}};
        case services::CommandReply::Kind::json:
            return {200, "application/json", std::nullopt, origin, bytesOf(result->body)};
        // Leaves the switch for the last return, so the function ends in an answer.
        case services::CommandReply::Kind::text:
            break;
    }
    return {200, std::string(text), std::nullopt, origin, bytesOf(result->body)};
}

}  // namespace tessmora::page_traffic
