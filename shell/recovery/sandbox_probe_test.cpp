/*
 * Runs probeSandbox with the real programs, with paths that do not exist and with a script that
 * fails, and compares the whole error text. The first test passes only where both programs are
 * installed and bubblewrap may make its namespaces.
 */
#include "recovery/sandbox_probe.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support/temp_folder.h"

namespace tessmora::recovery {
namespace {

const SandboxTools installed{"/usr/bin/bwrap", "/usr/bin/xdg-dbus-proxy"};

TEST(SandboxProbe, TheInstalledSandboxStarts) {
    const auto probed = probeSandbox(installed);
    EXPECT_TRUE(probed) << probed.error();
}

TEST(SandboxProbe, AMissingProgramIsNamed) {
    EXPECT_EQ(probeSandbox({"/nonexistent/bwrap", installed.busProxy}).error(),
              "/nonexistent/bwrap: No such file or directory");
    EXPECT_EQ(probeSandbox({installed.bubblewrap, "/nonexistent/xdg-dbus-proxy"}).error(),
              "/nonexistent/xdg-dbus-proxy: No such file or directory");
}

// Stands in for a bubblewrap that cannot make its namespaces: it says why on standard error and fails.
TEST(SandboxProbe, ASandboxThatCannotStartSaysWhy) {
    const test_support::TempFolder folder;
    const auto failing = folder.path() / "bwrap";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is run.
    std::ofstream(failing) << "#!/bin/sh\necho 'bwrap: Creating new namespace failed: Operation not permitted' >&2\n"
                              "echo 'a second line' >&2\nexit 1\n";
    // A file made through a stream has no execute permission, and the probe has to run it.
    std::filesystem::permissions(failing, std::filesystem::perms::owner_all);
    // Only the first of the script's two lines is expected in the error.
    EXPECT_EQ(probeSandbox({failing, installed.busProxy}).error(),
              "bwrap: Creating new namespace failed: Operation not permitted");
}

}  // namespace
}  // namespace tessmora::recovery
