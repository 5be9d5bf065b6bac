/*
 * Runs one result of each reply kind and one failure through commandResponse, and compares the
 * answer with its table row.
 */
#include "page_traffic/command_response.h"

#include <gtest/gtest.h>

namespace tessmora::page_traffic {
namespace {

constexpr std::string_view origin = "tessmora://localhost";
using Kind = services::CommandReply::Kind;

std::string bodyOf(const assets::AssetResponse& response) { return {response.body.begin(), response.body.end()}; }

TEST(CommandResponse, EachResultHasItsStatusTypeAndBodyAndOnlyTheAppOriginMayReadIt) {
    struct Case {
        services::CommandResult result;
        int status;
        std::string_view type;
        std::string_view body;
    };
    // The JSON body keeps its own quotes, since the reply's text is passed on as it stands and not
    // encoded again. The default reply expects 204, so its kind must default to `nothing`.
    const Case cases[] = {
        {services::CommandReply{Kind::json, "\"/home/u/a.zip\""}, 200, "application/json", "\"/home/u/a.zip\""},
        {services::CommandReply{Kind::text, "plain"}, 200, "text/plain; charset=utf-8", "plain"},
        {services::CommandReply{}, 204, "text/plain; charset=utf-8", ""},
        {std::unexpected("forbidden path: /etc/passwd"), 400, "text/plain; charset=utf-8",
         "forbidden path: /etc/passwd"},
    };
    for (const Case& item : cases) {
        const assets::AssetResponse response = commandResponse(item.result, origin);
        EXPECT_EQ(response.status, item.status);
        EXPECT_EQ(response.contentType, item.type);
        EXPECT_EQ(bodyOf(response), item.body);
        EXPECT_EQ(response.allowOrigin, origin);
        // The policy is an empty optional in every answer, the refusal included.
        EXPECT_FALSE(response.policy);
    }
}

}  // namespace
}  // namespace tessmora::page_traffic
