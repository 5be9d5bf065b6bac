#include "services/launch_key.h"

#include <gtest/gtest.h>

namespace tessmora::services {
namespace {

TEST(LaunchKey, Is256RandomBitsAsHexDigits) {
    const auto first = makeLaunchKey();
    const auto second = makeLaunchKey();
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(first->size(), 64u);
    EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
    // Two draws of 256 bits never meet by chance; equal keys would mean no randomness.
    EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace tessmora::services
