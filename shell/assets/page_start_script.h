#pragma once

#include <string>
#include <string_view>

namespace tessmora::assets {

// The script the shell places into the main frame of every page before the page's own scripts run: the read-only
// desktop-shell flag `__TESSMORA_DESKTOP__` and the frozen IPC bridge `__TESSMORA_IPC__`, which carries the labels
// of the window and its web view and `invoke(command, payload, headers)`.
std::string pageStartScript(std::string_view windowLabel, std::string_view webviewLabel);

}  // namespace tessmora::assets
