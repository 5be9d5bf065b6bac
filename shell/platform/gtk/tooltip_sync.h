#pragma once

#include <webkit2/webkit2.h>

namespace tessmora::platform::gtk {

// The engine finds the tooltip for what lies under the pointer only when the pointer moves, so a tooltip stays when
// the page changes under a resting pointer: a button pressed by an assistive technology (or WebDriver), not by a
// click, opens the studio's modal dialog and the button's tooltip stays above it. While the view shows a tooltip,
// the pointer's place is handed to the engine again a few times a second, as if it had moved there, so the tooltip
// follows what lies under the pointer now and goes when that has none.
void keepTooltipsToThePointer(WebKitWebView* view);

}  // namespace tessmora::platform::gtk
