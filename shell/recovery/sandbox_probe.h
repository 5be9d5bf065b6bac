#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace tessmora::recovery {

// The programs the web view's sandbox runs: bubblewrap, which puts the web content process into namespaces of its
// own, and the D-Bus proxy that gives it a filtered session bus.
struct SandboxTools {
    std::filesystem::path bubblewrap;
    std::filesystem::path busProxy;
};

// Whether the sandbox can start here: both programs present, and bubblewrap able to make the namespaces the web
// content process runs in. The web view itself ends the whole program when its sandbox fails to start, so this is
// asked before it starts. The error says what failed, for the user and for standard error.
std::expected<void, std::string> probeSandbox(const SandboxTools& tools);

}  // namespace tessmora::recovery
