#include "engine_environment.h"

#include <algorithm>
#include <array>

namespace tessmora {
namespace {

// They switch how pages reach the screen (compositing, DMA-BUF or shared memory, GPU or CPU painting) and nothing
// else; without them the window stays black on some drivers.
constexpr std::array renderingWorkarounds{
    std::string_view("WEBKIT_DISABLE_COMPOSITING_MODE"),    std::string_view("WEBKIT_FORCE_COMPOSITING_MODE"),
    std::string_view("WEBKIT_DISABLE_DMABUF_RENDERER"),     std::string_view("WEBKIT_FORCE_DMABUF_RENDERER"),
    std::string_view("WEBKIT_DMABUF_RENDERER_DISABLE_GBM"), std::string_view("WEBKIT_DMABUF_RENDERER_FORCE_SHM"),
    std::string_view("WEBKIT_WEBGL_DISABLE_GBM"),           std::string_view("WEBKIT_SKIA_ENABLE_CPU_RENDERING"),
    std::string_view("WEBKIT_FORCE_VBLANK_TIMER"),
};

constexpr std::string_view automationChannel = "WEBKIT_INSPECTOR_SERVER";

bool isEngineVariable(std::string_view name) { return name.starts_with("WEBKIT_") || name.starts_with("JSC_"); }

bool mayStay(std::string_view name, EngineAccess access) {
    if (std::ranges::find(renderingWorkarounds, name) != renderingWorkarounds.end()) return true;
    return access == EngineAccess::automation && name == automationChannel;
}

}  // namespace

std::vector<EngineVariable> engineVariablesToSet(EngineAccess access, bool hasGpu) {
    std::vector<EngineVariable> set{{"JSC_useConcurrentJIT", "false", access != EngineAccess::developer},
                                    {"GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=1048576", false}};
    if (!hasGpu) set.push_back({"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", false});
    // A TCP address on a port no server listens on: nothing to bind, and nothing to reach from web content, whose
    // sandbox has no network either.
    set.push_back({"PULSE_SERVER", "tcp:127.0.0.1:0", true});
    return set;
}

std::vector<VariableChange> variablesAfterConnecting() { return {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}}; }

std::string userCacheHome(std::optional<std::string_view> cacheHome, std::string_view home) {
    if (cacheHome && cacheHome->starts_with('/')) return std::string(*cacheHome);
    return std::string(home) + "/.cache";
}

std::vector<std::string> engineVariablesToRemove(std::span<const std::string> names, EngineAccess access) {
    std::vector<std::string> removed;
    if (access == EngineAccess::developer) return removed;
    for (const std::string& name : names) {
        // Names without an engine prefix, such as HOME, are passed over, and the result keeps the
        // order of the input.
        if (isEngineVariable(name) && !mayStay(name, access)) removed.push_back(name);
    }
    return removed;
}

}  // namespace tessmora
