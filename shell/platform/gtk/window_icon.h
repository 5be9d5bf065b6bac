#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/gtk/gobject_ptr.h"
#include "shell_config.h"

namespace tessmora::platform::gtk {

// The default window icon as a pixbuf over the pixels stored in the executable (no copy: they live as long as the
// program).
GObjectPtr<GdkPixbuf> windowIcon(const ShellConfig& config);

}  // namespace tessmora::platform::gtk
