#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

#include "assets/serve.h"

namespace tessmora::platform::gtk {

using SchemeServer = std::function<assets::AssetResponse(std::string_view address)>;

// Registers the app scheme on the web context: a secure, CORS-enabled scheme whose every request is answered by
// `serve` on a worker thread of GLib's task pool, with the response handed to WebKit on the main context.
void registerAppScheme(WebKitWebContext* context, std::string_view scheme, SchemeServer serve);

}  // namespace tessmora::platform::gtk
