#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "services/save_command.h"

namespace tessmora::platform::gtk {

// The native save dialog, attached to the window of `view` and titled in the language of its page, which must be
// of `pageOrigin` (see findDialogLanguage): the runner may be called on any thread and returns at once; the main
// thread shows the dialog and hands the user's answer on, on the main thread. The caller keeps `view` alive until
// the runner has been called.
services::SaveDialogRunner makeSaveDialogRunner(WebKitWebView* view, std::string pageOrigin);

// Closes every save dialog that is open, each answered as cancelled: the page that asked for it is gone.
void closeSaveDialogs();

}  // namespace tessmora::platform::gtk
