#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "recovery/stop_report.h"

namespace tessmora::platform::gtk {

// Tells the user why the studio cannot be kept running, in a modal dialog over `parent` (or on its own when there is
// no window yet) with one button; `quit` runs when the user has read it, by that button or by closing the dialog.
void showStopDialog(GtkWindow* parent, const recovery::StopReport& report, std::function<void()> quit);

}  // namespace tessmora::platform::gtk
