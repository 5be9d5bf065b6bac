#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "assets/serve.h"

namespace tessmora::platform::gtk {

// Hands back the response to one request of a scheme; called once, at once or later, from any thread.
using SchemeReply = std::function<void(assets::AssetResponse)>;

// What answers one request: runs on a worker thread of GLib's task pool with what was taken from the request on
// the main thread, and replies once.
using SchemeWork = std::move_only_function<void(const SchemeReply& reply)>;

// The way of every scheme request: `work` runs on a worker, its response goes to WebKit on the main thread, and
// the request and whatever `work` holds (WebKit and GTK objects among them) are released on the main thread once
// both the reply and the worker are done.
void answerOnWorker(WebKitURISchemeRequest* request, SchemeWork work);

// Answers `request` at once, on the main thread.
void answerNow(WebKitURISchemeRequest* request, assets::AssetResponse response);

}  // namespace tessmora::platform::gtk
