/*
 * Keeps recent ends oldest first, so expired ones can be dropped from the front before counting.
 */
#include "recovery/restart_budget.h"

namespace tessmora::recovery {

bool RestartBudget::allowsRestartAfterEndAt(Clock::time_point when) {
    while (!ends_.empty() && when - ends_.front() >= window) ends_.pop_front();
    // The new end counts too: with two still in the window it makes three, and the restart is
    // refused.
    ends_.push_back(when);
    return ends_.size() < endsAllowed;
}

}  // namespace tessmora::recovery
