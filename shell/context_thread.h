#pragma once

#include <cstddef>
#include <expected>
#include <functional>

namespace tessmora {

inline constexpr std::size_t contextStackSize = 8 * 1024 * 1024;

enum class ThreadFailure {
    notCreated,  // the system refused a thread with that stack
    workFailed,  // the work ended with an exception
};

// Runs `work` on a new thread with the given stack size and waits for it. Building the generated context needs
// more stack than some systems give secondary threads by default.
std::expected<void, ThreadFailure> runOnThreadWithStack(std::size_t stackSize, const std::function<void()>& work);

}  // namespace tessmora
