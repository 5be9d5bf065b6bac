#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tessmora::platform::gtk {

// The file picker that the page's file input opens, as the engine's own but titled in the studio's language (see
// findDialogLanguage; `pageOrigin` is the studio's): the types the input accepts, several files where it takes
// several.
void offerFileChooser(WebKitWebView* view, std::string pageOrigin);

}  // namespace tessmora::platform::gtk
