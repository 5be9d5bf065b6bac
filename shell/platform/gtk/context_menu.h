#pragma once

#include <webkit2/webkit2.h>

namespace tessmora::platform::gtk {

// Leaves in WebKit's context menu only what a user needs in this window: the editing items where text can be
// edited, and Copy on selected text. Everything that downloads, opens, navigates, reloads or inspects goes.
void keepEditingItems(WebKitContextMenu* menu, WebKitHitTestResult* target);

}  // namespace tessmora::platform::gtk
