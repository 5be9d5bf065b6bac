#include "platform/gtk/web_context.h"

#include <unistd.h>

#include <memory>
#include <vector>

#include "program_folders.h"
#include "recovery/memory_limit.h"
#include "recovery/sandbox_probe.h"

namespace tessmora::platform::gtk {
namespace {

// Where Debian's WebKitGTK runs its sandbox from; it ends the whole program when they fail to start.
const recovery::SandboxTools sandboxTools{"/usr/bin/bwrap", "/usr/bin/xdg-dbus-proxy"};

// The engine checks its memory this often; its default, every 30 seconds, is too slow to end a runaway batch
// before the machine swaps.
constexpr double memoryPollSeconds = 1;

std::uint64_t physicalMemory() {
    return static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Over half of the limit the engine gives back what it can; at the limit the web content process is ended, and
// the studio loaded again.
WebKitMemoryPressureSettings* memoryPressure() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, recovery::webContentMemoryLimit(physicalMemory()));
    // In this order: each threshold must stay between its neighbours as they stand when it is set.
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.75);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.5);
    webkit_memory_pressure_settings_set_poll_interval(settings, memoryPollSeconds);
    return settings;
}

// A GPU the engine can paint with shows as a DRM render node.
bool hasRenderNode() {
    const std::unique_ptr<GDir, decltype(&g_dir_close)> devices(g_dir_open("/dev/dri", 0, nullptr), g_dir_close);
    if (!devices) return false;
    while (const gchar* name = g_dir_read_name(devices.get())) {
        if (g_str_has_prefix(name, "renderD")) return true;
    }
    return false;
}

}  // namespace

// The engine reads variables of its own from the environment it starts in (and passes to its processes): some open
// an inspector to any local process, turn the sandbox off or load other code. Those go before the engine starts, and
// the shell's own are set. JavaScriptCore's concurrent JIT now and then breaks the first WebP encode of a freshly
// instantiated encoder module on this engine (WebKitGTK 2.50): 9 of 540 such encodes trapped, returned nothing or
// gave other bytes, and none of 600 did with compilation on the thread that runs the code.
//
// The engine's sandbox gives web content GLib's cache home to write (as the parent of GStreamer's registry, and
// its fontconfig folder), and everything else of the program and the engine that keeps caches reads the cache home
// from the environment: Mesa's shader cache and fontconfig in this process, the network process's disk cache and
// HSTS store through the data manager. GLib keeps the first answer it gives, so it is asked now, while the
// environment names the web content's own folder, and the environment then names the engine's: web content can
// plant nothing in a folder that another process of the program opens.
std::expected<EngineFolders, std::string> prepareEngineEnvironment(EngineAccess access, std::string_view identifier) {
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> names(g_listenv(), g_strfreev);
    const std::vector<std::string> present(names.get(), names.get() + g_strv_length(names.get()));
    for (const std::string& name : engineVariablesToRemove(present, access)) g_unsetenv(name.c_str());
    for (const EngineVariable& variable : engineVariablesToSet(access, hasRenderNode())) {
        g_setenv(variable.name.c_str(), variable.value.c_str(), variable.replace);
    }
    const gchar* cacheHome = g_getenv("XDG_CACHE_HOME");
    auto cache = openOwnFolder(
        userCacheHome(cacheHome ? std::optional<std::string_view>(cacheHome) : std::nullopt, g_get_home_dir()),
        identifier);
    if (!cache) return std::unexpected(cache.error());
    auto webContent = openOwnFolder(*cache, "web-content");
    if (!webContent) return std::unexpected(webContent.error());
    auto engineCache = openOwnFolder(*cache, "engine");
    if (!engineCache) return std::unexpected(engineCache.error());
    auto data = openOwnFolder(g_get_user_data_dir(), identifier);
    if (!data) return std::unexpected(data.error());
    // The engine binds its media-keys folder into the sandbox for web content to write, and this process reads (or
    // makes) the salt file in it as the engine starts: only a regular file may stand there.
    if (auto checked = removeUnlessRegularFile(*data, "mediakeys/v1/salt"); !checked) {
        return std::unexpected(checked.error());
    }

    g_setenv("XDG_CACHE_HOME", webContent->path.c_str(), TRUE);
    if (webContent->path != g_get_user_cache_dir()) {
        return std::unexpected("GLib read the cache home before the shell set it: " +
                               std::string(g_get_user_cache_dir()));
    }
    g_setenv("XDG_CACHE_HOME", engineCache->path.c_str(), TRUE);
    return EngineFolders{webContent->path, engineCache->path, data->path};
}

GObjectPtr<GDBusConnection> detachEngineFromTheSession() {
    // Held for the run: GLib hands the one connection to whoever asks for the session bus later, which with the
    // address gone from the environment it could otherwise find only where systemd puts the bus.
    GObjectPtr<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    for (const VariableChange& change : variablesAfterConnecting()) {
        if (change.value) {
            g_setenv(change.name.c_str(), change.value->c_str(), TRUE);
        } else {
            g_unsetenv(change.name.c_str());
        }
    }
    return session;
}

std::expected<void, std::string> checkWebContentSandbox() { return recovery::probeSandbox(sandboxTools); }

GObjectPtr<WebKitWebContext> createWebContext(const EngineFolders& folders, std::span<const std::string> languages) {
    const GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.engineCache.c_str(), nullptr));
    const std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)> memory(
        memoryPressure(), webkit_memory_pressure_settings_free);
    GObjectPtr<WebKitWebContext> context(
        static_cast<WebKitWebContext*>(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(),
                                                    "memory-pressure-settings", memory.get(), nullptr)));
    // Before any web content process starts. A crafted image that exploits a decoder then finds itself without
    // the user's files; the sandbox has no extra paths.
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    // The program shows one document of its own, a document viewer to the engine. A browser's cache model keeps
    // images that no element shows any more, a photo decoded for its conversion among them, for pages to come.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    std::vector<const gchar*> list;
    for (const std::string& tag : languages) list.push_back(tag.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context.get(), list.data());
    return context;
}

}  // namespace tessmora::platform::gtk
