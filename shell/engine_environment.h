#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessmora {

// Who may reach into the web engine through its own environment variables.
enum class EngineAccess {
    // The program users run: nothing may open a debugging or inspection channel, change the sandbox or change
    // which code the engine runs.
    closed,
    // The test build driven by WebKitWebDriver, which hands it the address of its automation channel
    // (WEBKIT_INSPECTOR_SERVER) and nothing else.
    automation,
    // The debug build of development mode, whose developer keeps every variable.
    developer,
};

// Of the environment's variable names, those of WebKit and JavaScriptCore to remove before the engine starts. Every
// WEBKIT_ and JSC_ variable goes but for the rendering workarounds that users of some graphics drivers need; an
// allow list, so that variables of later engine versions are refused too.
std::vector<std::string> engineVariablesToRemove(std::span<const std::string> names, EngineAccess access);

}  // namespace tessmora
