#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tessmora::recovery {

// Why the studio's web content cannot be kept running.
enum class StopCause {
    crashed,    // its process ended three times within a minute
    memory,     // it ran out of memory three times within a minute
    noSandbox,  // the sandbox it must run in cannot start
    folder,     // a folder of the program's own cannot be used safely
};

// What the native dialog tells the user, with the one button that ends the program.
struct StopReport {
    std::string title;
    std::string message;
    std::string quit;

    bool operator==(const StopReport&) const = default;
};

// In German when the system's most wanted language is German, in English otherwise. `detail` says what failed to
// start, for `noSandbox`, and which folder cannot be used and why, for `folder`.
StopReport stopReport(StopCause cause, std::string_view detail, std::span<const std::string> languages);

}  // namespace tessmora::recovery
