/*
 * Checks which environment variables are removed, set or changed for the engine, and where the
 * user's cache home lies. The functions under test take names and flags and return lists or
 * strings, so no test touches the real environment. The lists are compared whole, which makes
 * their order part of what is checked.
 */
#include "engine_environment.h"

#include <gtest/gtest.h>

namespace tessmora {
namespace {

// What WebKitGTK 2.50 and its JavaScriptCore read, as Debian ships them, besides the rendering workarounds.
const std::vector<std::string> channelsAndCode{
    "WEBKIT_INSPECTOR_SERVER",
    "WEBKIT_INSPECTOR_HTTP_SERVER",
    "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS",
    "WEBKIT_FORCE_SANDBOX",
    "WEBKIT_EXEC_PATH",
    "WEBKIT_INJECTED_BUNDLE_PATH",
    "WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX",
    "WEBKIT_ENABLE_DBUS_PROXY_LOGGING",
    "WEBKIT_A11Y_BUS_ADDRESS",
    "WEBKIT_DEBUG",
    "WEBKIT_USE_PORTAL",
    "WEBKIT_GST_HARNESS_DUMP_DIR",
    "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR",
    "JSC_useConcurrentJIT",
    "JSC_PROFILER_PATH",
    "JSC_dumpOptions",
    "JSC_useDollarVM",
    "WEBKIT_SOME_LATER_VARIABLE",
};

// Repeats the allow list of engine_environment.cpp by hand, so a name dropped there shows up here
// as an unexpected removal.
const std::vector<std::string> renderingWorkarounds{
    "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_FORCE_COMPOSITING_MODE",      "WEBKIT_DISABLE_DMABUF_RENDERER",
    "WEBKIT_FORCE_DMABUF_RENDERER",    "WEBKIT_DMABUF_RENDERER_DISABLE_GBM", "WEBKIT_DMABUF_RENDERER_FORCE_SHM",
    "WEBKIT_WEBGL_DISABLE_GBM",        "WEBKIT_SKIA_ENABLE_CPU_RENDERING",   "WEBKIT_FORCE_VBLANK_TIMER",
};

// Takes `first` by value, so the shared lists stay unchanged, and keeps the order that the
// comparisons rely on.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(EngineEnvironment, TheProgramRemovesEveryEngineVariableButTheRenderingWorkarounds) {
    // XWEBKIT_X contains the prefix but does not start with it, so it has to stay, like the
    // ordinary variables beside it.
    const auto names =
        joined(joined(channelsAndCode, renderingWorkarounds), {"HOME", "DISPLAY", "GDK_BACKEND", "XWEBKIT_X", "LANG"});
    EXPECT_EQ(engineVariablesToRemove(names, EngineAccess::closed), channelsAndCode);
}

TEST(EngineEnvironment, TheWebDriverBuildKeepsOnlyItsAutomationChannel) {
    auto expected = channelsAndCode;
    // The channel is the one name whose fate differs from the closed build; the other names are
    // still removed in their input order.
    std::erase(expected, "WEBKIT_INSPECTOR_SERVER");
    EXPECT_EQ(engineVariablesToRemove(joined(channelsAndCode, renderingWorkarounds), EngineAccess::automation),
              expected);
}

// Even the sandbox and inspector names stay, as developer access returns before looking at a
// single name.
TEST(EngineEnvironment, TheDevelopmentBuildKeepsEverything) {
    EXPECT_EQ(engineVariablesToRemove(channelsAndCode, EngineAccess::developer), std::vector<std::string>{});
}

TEST(EngineEnvironment, TheShellSetsItsOwnCompilationAllocationAndSoundAndPaintsOnTheCpuWithoutAGpu) {
    // Flattens each variable into one string, so that a mismatch prints readably and the replace
    // flag is compared along with name and value.
    const auto names = [](const std::vector<EngineVariable>& variables) {
        std::vector<std::string> listed;
        for (const EngineVariable& variable : variables) {
            listed.push_back(variable.name + "=" + variable.value + (variable.replace ? " (replaced)" : ""));
        }
        return listed;
    };
    const std::string tunables = "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=1048576";
    // Not "unix:", which the engine would bind into the sandbox, and replacing the user's own.
    const std::string sound = "PULSE_SERVER=tcp:127.0.0.1:0 (replaced)";
    // With a GPU no painting variable is set, which leaves three entries.
    EXPECT_EQ(names(engineVariablesToSet(EngineAccess::closed, true)),
              (std::vector<std::string>{"JSC_useConcurrentJIT=false (replaced)", tunables, sound}));
    // Without a GPU the painting variable comes between the tunables and the sound server. It
    // lacks the mark, so a value the user has set wins.
    EXPECT_EQ(names(engineVariablesToSet(EngineAccess::automation, false)),
              (std::vector<std::string>{"JSC_useConcurrentJIT=false (replaced)", tunables,
                                        "WEBKIT_SKIA_ENABLE_CPU_RENDERING=1", sound}));
    // Only the mark on the first entry goes: the developer's own JSC_useConcurrentJIT is kept,
    // while the sound server is still replaced.
    EXPECT_EQ(names(engineVariablesToSet(EngineAccess::developer, true)),
              (std::vector<std::string>{"JSC_useConcurrentJIT=false", tunables, sound}));
}

TEST(EngineEnvironment, OnceConnectedTheSessionBusLeavesTheEnginesEnvironment) {
    std::vector<std::string> changes;
    for (const VariableChange& change : variablesAfterConnecting()) {
        // Tells removal from an empty value: a variable set to "" would read
        // "DBUS_SESSION_BUS_ADDRESS=" and fail the comparison.
        changes.push_back(change.name + (change.value ? "=" + *change.value : " removed"));
    }
    EXPECT_EQ(changes, std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS removed"});
}

TEST(EngineEnvironment, TheUsersCacheHomeFollowsTheXdgRules) {
    EXPECT_EQ(userCacheHome("/home/ada/.cache", "/home/ada"), "/home/ada/.cache");
    // An absolute path comes back as given, with its trailing slash.
    EXPECT_EQ(userCacheHome("/var/cache/ada/", "/home/ada"), "/var/cache/ada/");
    // Unset, empty or relative: the folder the XDG rules give in their place.
    for (const std::optional<std::string_view> unusable : {std::optional<std::string_view>(), {""}, {"cache"}}) {
        // Each of the three fails the test for a leading slash or has no value at all, so the
        // result is built from the home folder.
        EXPECT_EQ(userCacheHome(unusable, "/home/ada"), "/home/ada/.cache");
    }
}

}  // namespace
}  // namespace tessmora
