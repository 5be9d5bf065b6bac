#pragma once

#include <string_view>

#include "assets/serve.h"
#include "services/command.h"

namespace tessmora::page_traffic {

// The response that carries a command's result back to the page's bridge, which reads it across origins: 200 with
// the value as JSON or text, 204 for nothing, 400 with the text of a refusal or failure.
assets::AssetResponse commandResponse(const services::CommandResult& result, std::string_view appOrigin);

}  // namespace tessmora::page_traffic
