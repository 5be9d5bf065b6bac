#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "assets/embedded_asset_set.h"

namespace tessmora::assets {

// The scripts that the shell places into the main frame of its pages at document start, built from shell-bridge/
// (TypeScript) and embedded the way the front-end folder is: "/start-script.js", which defines the desktop-shell
// flag and the IPC bridge, and "/drag-events.js", the page's side of file drags.
const EmbeddedAssetSet& pageScriptSet();

// What the start script of one page is given: the labels of its window and web view, the page's key, and why the
// studio is loaded again ("crashed" or "memory"), if it is.
struct LaunchValues {
    std::string_view windowLabel;
    std::string_view webviewLabel;
    std::string_view key;
    std::optional<std::string_view> restart;
};

// The start script with `values` in place of its placeholder, so the key exists in that one script. Fails when the
// set holds no start script with exactly one placeholder: a broken build.
std::expected<std::string, std::string> startScript(const EmbeddedAssetSet& scripts, const LaunchValues& values);

std::expected<std::string, std::string> dragEventScript(const EmbeddedAssetSet& scripts);

}  // namespace tessmora::assets
