#pragma once

#include <webkit2/webkit2.h>

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "engine_environment.h"
#include "platform/gtk/gobject_ptr.h"
#include "shell_config.h"

namespace tessmora::platform::gtk {

// Removes the engine's own variables that `access` does not allow from the environment the engine starts in, sets
// the shell's own, and makes the program's folder (`identifier`) the cache home. Before GTK starts.
void prepareEngineEnvironment(EngineAccess access, std::string_view identifier);

// Whether the sandbox of the web content process can start on this system; the error says what failed.
std::expected<void, std::string> checkWebContentSandbox();

// The web view engine as the studio runs in it: web content in a sandbox with no extra paths, ended cleanly when it
// takes more memory than the machine can give, storage in the user's data folder, and `languages` as the page's
// language list.
GObjectPtr<WebKitWebContext> createWebContext(const ShellConfig& config, std::span<const std::string> languages);

}  // namespace tessmora::platform::gtk
