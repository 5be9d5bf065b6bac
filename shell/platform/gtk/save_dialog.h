#pragma once

#include <gtk/gtk.h>

#include "services/save_dialog.h"

namespace tessmora::platform::gtk {

// The native save dialog, attached to `parent`: the runner may be called on any thread and returns at once; the main
// thread shows the dialog and hands the user's answer on, on the main thread. The caller keeps `parent` alive until
// the answer has come.
services::SaveDialogRunner makeSaveDialogRunner(GtkWindow* parent);

// Closes every save dialog that is open, each answered as cancelled: the page that asked for it is gone.
void closeSaveDialogs();

}  // namespace tessmora::platform::gtk
