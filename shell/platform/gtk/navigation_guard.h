#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tessmora::platform::gtk {

// Keeps the view on the page origin (the app origin; the dev server's in development builds): every navigation
// elsewhere is refused, in any frame, except to the empty documents "about:blank" and "about:srcdoc" that frames
// start with, and no response from elsewhere becomes the page. The view opens no window and starts no download;
// the studio saves only through its dialog.
void keepToPageOrigin(WebKitWebView* view, std::string pageOrigin);

}  // namespace tessmora::platform::gtk
