#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include "platform/gtk/gobject_ptr.h"
#include "shell_config.h"

namespace tessmora::platform::gtk {

// A rendering of the icon as a pixbuf over the pixels stored in the executable (no copy: they live as long as the
// program).
GObjectPtr<GdkPixbuf> iconPixbuf(const icons::IconRendering& rendering);

// The default window icon.
GObjectPtr<GdkPixbuf> windowIcon(const ShellConfig& config);

// Offers every size of the icon to the window system for `window`, so a desktop picks the one it shows (a task
// switcher at 64 or 128 pixels, a panel at 16) instead of scaling the default one.
void setWindowIcons(GtkWindow* window, const ShellConfig& config);

}  // namespace tessmora::platform::gtk
