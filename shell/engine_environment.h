#pragma once

#include <optional>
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

// A variable the shell sets for the engine; `replace` says whether it takes the place of a value already set.
struct EngineVariable {
    std::string name;
    std::string value;
    bool replace;
};

// What the shell sets for the engine. JavaScriptCore compiles on the thread that runs the code: its concurrent JIT
// now and then broke the first WebP encode of a fresh encoder module (only the developer may set otherwise). glibc
// maps buffers of 1 MiB and more on their own, and unmaps them when freed: by default it serves a freed buffer's
// size from its main heap next time, up to 32 MiB, and that heap seldom shrinks, so with a canvas, read-backs and
// encodes for one photo after another the web process kept 40 to 60 MiB more after each batch (a user's own
// tunables win). Without a GPU (`hasGpu`: a render node) pages are painted on the CPU: the engine would otherwise
// paint through an OpenGL emulated on the CPU, whose shaders take seconds to compile on a first launch (a user's
// own choice wins). And the sound server is one that reaches nothing: the engine binds the user's sound server
// socket ($XDG_RUNTIME_DIR/pulse, or a "unix:" PULSE_SERVER) into the web content's sandbox unless PULSE_SERVER
// names another kind of address, and the studio plays no sound.
std::vector<EngineVariable> engineVariablesToSet(EngineAccess access, bool hasGpu);

// A change to the environment: `value` takes the variable's place, or, without one, the variable goes.
struct VariableChange {
    std::string name;
    std::optional<std::string> value;
};

// What the shell changes once it holds its session bus connection, before any engine process starts. The engine
// gives its web content a session bus proxy that lets it call the desktop portal (whose OpenURI hands an address
// to the browser, outside the closed network) whenever DBUS_SESSION_BUS_ADDRESS is in the environment it starts
// web content in. Web content calls no desktop service. The display stays: the web content process of GTK 3's
// engine opens it as it starts, and ends at once without it.
std::vector<VariableChange> variablesAfterConnecting();

// The user's cache home, which holds the program's own folder: `cacheHome` (XDG_CACHE_HOME) when that is an
// absolute path, `home`/.cache otherwise.
std::string userCacheHome(std::optional<std::string_view> cacheHome, std::string_view home);

}  // namespace tessmora
