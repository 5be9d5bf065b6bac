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
// tunables win). And without a GPU (`hasGpu`: a render node) pages are painted on the CPU: the engine would
// otherwise paint through an OpenGL emulated on the CPU, whose shaders take seconds to compile on a first launch
// (a user's own choice wins).
std::vector<EngineVariable> engineVariablesToSet(EngineAccess access, bool hasGpu);

// The cache home the program and the engine's processes run with: a folder of the program's own (`identifier`) in
// the user's cache home, which is `cacheHome` (XDG_CACHE_HOME) when that is an absolute path and `home`/.cache
// otherwise. The engine's sandbox gives web content the whole cache home to read and write; inside the program's own
// folder, web content that broke out of a decoder finds no other program's caches (compiled shaders, font caches) to
// read or plant files in.
std::string programCacheHome(std::optional<std::string_view> cacheHome, std::string_view home,
                             std::string_view identifier);

}  // namespace tessmora
