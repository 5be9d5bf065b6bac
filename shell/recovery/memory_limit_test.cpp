/*
 * Checks the limit below, at and above the cap: half of 6 GiB is exactly 3072 MiB, and 24 GiB
 * shows that it grows no further.
 */
#include "recovery/memory_limit.h"

#include <gtest/gtest.h>

namespace tessmora::recovery {
namespace {

constexpr std::uint64_t gibibyte = std::uint64_t{1} << 30;

TEST(MemoryLimit, HalfTheMachinesMemoryAndNoMoreThanThreeGibibytes) {
    EXPECT_EQ(webContentMemoryLimit(2 * gibibyte), 1024u);
    EXPECT_EQ(webContentMemoryLimit(4 * gibibyte), 2048u);
    EXPECT_EQ(webContentMemoryLimit(6 * gibibyte), 3072u);
    EXPECT_EQ(webContentMemoryLimit(24 * gibibyte), 3072u);
}

}  // namespace
}  // namespace tessmora::recovery
