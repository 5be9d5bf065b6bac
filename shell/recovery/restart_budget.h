#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace tessmora::recovery {

// How often the studio is loaded again after its web content process ended. A process that keeps ending (a page
// that crashes at start, a sandbox that fails) would otherwise reload for ever: the third end within a minute
// stops the restarts.
class RestartBudget {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t endsAllowed = 3;
    static constexpr std::chrono::seconds window{60};

    // Records one end of the web content process; whether the studio may be loaded again.
    bool allowsRestartAfterEndAt(Clock::time_point when);

  private:
    std::deque<Clock::time_point> ends_;
};

}  // namespace tessmora::recovery
