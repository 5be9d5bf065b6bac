#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tessmora::platform::gtk {

// Keeps the view on the app origin: every navigation to another scheme is refused, in any frame, except the empty
// documents "about:blank" and "about:srcdoc" that frames start with, and no response from outside the app origin
// becomes the page. The view opens no window and starts no download; the studio saves only through its dialog.
void keepToAppOrigin(WebKitWebView* view, std::string appOrigin);

}  // namespace tessmora::platform::gtk
