#pragma once

#include <gtk/gtk.h>

#include "services/save_dialog.h"

namespace tessmora::platform::gtk {

// The native save dialog for a handler on a worker thread: the main thread shows it, attached to `parent`, and the
// calling thread waits for the user's answer. Never run it on the main thread, which it needs free. The caller keeps
// `parent` alive while the runner is in use.
services::SaveDialogRunner makeSaveDialogRunner(GtkWindow* parent);

}  // namespace tessmora::platform::gtk
