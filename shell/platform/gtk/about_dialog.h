#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell_config.h"

namespace tessmora::platform::gtk {

// This platform has no application menu bar, so the standard About dialog (product name, version, description)
// is offered at the end of the web view's context menu, which holds nothing else but editing items. `config` lives as
// long as the program.
void offerAboutDialog(WebKitWebView* view, const ShellConfig& config);

}  // namespace tessmora::platform::gtk
