#pragma once

#include <string>
#include <string_view>

namespace tessmora::assets {

// The script the shell places into the main frame of every page before the page's own scripts run: the read-only
// desktop-shell flag `__TESSMORA_DESKTOP__` and the frozen IPC bridge `__TESSMORA_IPC__`, which carries the labels
// of the window and its web view and `invoke(command, payload, headers)`. The bridge holds this launch's key and
// adds it to every command. Page scripts share the bridge's world, so the key stays out of their reach only because
// the bridge uses nothing that they can replace or observe (globals taken at document start, objects without a
// prototype); anything new in it must keep to that.
std::string pageStartScript(std::string_view windowLabel, std::string_view webviewLabel, std::string_view launchKey);

}  // namespace tessmora::assets
