#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "drop/drop_registry.h"
#include "platform/gtk/app_scheme.h"

namespace tessmora::platform::gtk {

// Adds the page's side of file drags (`dragScript`) to the start scripts of the main frame of the pages that
// `pagePattern` (a WebKit URL pattern of the page origin) matches, and of no others.
void addPageDragScript(WebKitUserContentManager* scripts, const std::string& dragScript,
                       const std::string& pagePattern);

// WebKitGTK hands the page a file dragged from another application without any files. So such drags are taken
// from WebKit here and replayed to the page as drag events; a drop's files are opened as it happens and become
// readable through `drops`, for that drop only. Drags that start in the page itself stay WebKit's.
void acceptFileDrops(WebKitWebView* view, std::shared_ptr<drop::DropRegistry> drops);

// The app-scheme server, with the dropped-file paths answered by `drops`.
SchemeServer servingDroppedFiles(std::shared_ptr<drop::DropRegistry> drops, SchemeServer assets);

}  // namespace tessmora::platform::gtk
