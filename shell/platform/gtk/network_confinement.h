#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tessmora::platform::gtk {

// Nothing of the studio needs the network and no image may leave the device. So the web view's every HTTP, HTTPS
// and WebSocket connection (connection hints such as preconnect included, which the navigation rules do not cover)
// goes through `closedProxy`, a proxy address that refuses it, with no exceptions; and every download, however it
// starts, is cancelled before it writes anything. The shell's own schemes never touch the network.
void confineToTheShell(WebKitWebContext* context, const std::string& closedProxy);

}  // namespace tessmora::platform::gtk
