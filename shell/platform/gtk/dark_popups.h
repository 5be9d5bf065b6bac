#pragma once

#include <webkit2/webkit2.h>

namespace tessmora::platform::gtk {

// The studio's page is dark throughout and says so (`color-scheme: dark` on its root), which the engine honours for
// what it draws in the page (form controls, scroll bars) but not for the popups it makes of GTK widgets: a select's
// open list and the context menu with its submenus. Those take the dark variant of the GTK theme in use; the window,
// its frame and the native dialogs keep the system's appearance.
void drawPopupsDark(WebKitWebView* view);

}  // namespace tessmora::platform::gtk
