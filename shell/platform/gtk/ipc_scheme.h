#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

#include "services/native_services.h"

namespace tessmora::platform::gtk {

// Gives a web view the window label under which its commands are checked; a view without one is refused.
void setWindowLabel(WebKitWebView* view, std::string_view label);

// Registers the ipc: scheme, through which the page's bridge sends commands. Each request becomes a plain command
// request (command, headers, body, the calling view's label and address) that `services` checks and answers on a
// worker thread of GLib's task pool; the reply goes back to WebKit on the main context.
void registerIpcScheme(WebKitWebContext* context, std::shared_ptr<services::NativeServices> services);

}  // namespace tessmora::platform::gtk
