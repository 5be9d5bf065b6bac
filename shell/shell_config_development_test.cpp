// shell_config.cpp as a development build compiles it (`make dev`).
#include <gtest/gtest.h>

#include "shell_config.h"

namespace tessmora {
namespace {

TEST(DevelopmentShellConfig, LoadsThePageFromTheDevelopmentServer) {
    const ShellConfig& config = shellConfig();
    EXPECT_EQ(config.developmentServer, "http://127.0.0.1:1420");
    EXPECT_EQ(config.pageOrigin(), "http://127.0.0.1:1420");
    EXPECT_EQ(config.startAddress(), "http://127.0.0.1:1420/index.html");
    // The app scheme stays registered beside it.
    EXPECT_EQ(config.appOrigin(), "tessmora://localhost");
}

}  // namespace
}  // namespace tessmora
