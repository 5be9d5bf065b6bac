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

// Where the engine keeps its files: folders of the program's own (`ShellConfig::identifier` in the user's cache and
// data homes), each a real directory of this user that no one else may enter.
struct EngineFolders {
    std::string webContent;   // the only folder that web content may write in, and that no other process opens
    std::string engineCache;  // the caches of the shell's and the network process's (shaders, fonts, HSTS)
    std::string data;         // the page's stored settings (the interface language), and the engine's data
};

// Removes the engine's own variables that `access` does not allow from the environment the engine starts in, sets
// the shell's own, and opens the program's folders. Before GTK starts. The error names a folder that cannot be
// used safely.
std::expected<EngineFolders, std::string> prepareEngineEnvironment(EngineAccess access, std::string_view identifier);

// Once GTK has started: takes the session bus connection that the shell keeps for the run (GLib hands it to whoever
// asks later), and takes the session bus out of the environment that the engine's processes start in. Before the
// engine starts any process.
GObjectPtr<GDBusConnection> detachEngineFromTheSession();

// Whether the sandbox of the web content process can start on this system; the error says what failed.
std::expected<void, std::string> checkWebContentSandbox();

// The web view engine as the studio runs in it: web content in a sandbox with no extra paths, ended cleanly when it
// takes more memory than the machine can give, its files in `folders`, and `languages` as the page's language list.
GObjectPtr<WebKitWebContext> createWebContext(const EngineFolders& folders, std::span<const std::string> languages);

}  // namespace tessmora::platform::gtk
