/*
 * Feeds computed time points to the budget, so the tests cover minutes without waiting.
 */
#include "recovery/restart_budget.h"

#include <gtest/gtest.h>

namespace tessmora::recovery {
namespace {

using std::chrono::seconds;

TEST(RestartBudget, TheThirdEndWithinAMinuteStopsTheRestarts) {
    RestartBudget budget;
    const RestartBudget::Clock::time_point start{};
    EXPECT_TRUE(budget.allowsRestartAfterEndAt(start));
    EXPECT_TRUE(budget.allowsRestartAfterEndAt(start + seconds(30)));
    // The first end is 59 seconds old and still counts, which makes three.
    EXPECT_FALSE(budget.allowsRestartAfterEndAt(start + seconds(59)));
}

TEST(RestartBudget, EndsMoreThanAMinuteApartNeverStopThem) {
    RestartBudget budget;
    const RestartBudget::Clock::time_point start{};
    for (int end = 0; end < 10; ++end) {
        // At each step the end two before is 62 seconds old and dropped, so at most two are ever
        // held.
        EXPECT_TRUE(budget.allowsRestartAfterEndAt(start + seconds(31 * end))) << end;
    }
}

}  // namespace
}  // namespace tessmora::recovery
