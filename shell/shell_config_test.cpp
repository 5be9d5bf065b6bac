/*
 * Pins the values of the built-in configuration, so that a change to one has to be made here too.
 * The tests read the same constant through shellConfig() and expect a build without a development
 * server.
 */
#include "shell_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessmora {
namespace {

TEST(ShellConfig, StartsAtThePageDocumentUnderTheAppOrigin) {
    const ShellConfig& config = shellConfig();
    EXPECT_EQ(config.appOrigin(), "tessmora://localhost");
    EXPECT_EQ(config.startAddress(), "tessmora://localhost/index.html");
}

TEST(ShellConfig, PackageInformation) {
    const ShellConfig& config = shellConfig();
    EXPECT_EQ(config.productName, "Tessmora");
    EXPECT_EQ(config.version, "0.1.0");
    EXPECT_EQ(config.identifier, "studio.tessmora.Tessmora");
    // Only a phrase is pinned, so the rest of the description may be reworded.
    EXPECT_NE(config.description.find("image studio"), std::string_view::npos) << config.description;
}

TEST(ShellConfig, WindowIconIs32PixelsSquareRgba) {
    const ShellConfig& config = shellConfig();
    EXPECT_EQ(config.windowIconSize, 32);
    // 32 × 32 pixels × 4 channels = 4096 bytes.
    EXPECT_EQ(config.windowIcon.size(), 4096u);
}

// The sizes the package installs into the hicolor theme but 512, which no X11 window icon can hold; each whole, the
// default icon's pixels among them.
TEST(ShellConfig, WindowIconSetHasTheSizesThePackageInstalls) {
    const ShellConfig& config = shellConfig();
    std::vector<int> sizes;
    for (const icons::IconRendering& rendering : config.windowIconSet) {
        sizes.push_back(rendering.size);
        // One byte for each of four channels, so size 16 needs 1024 bytes. The cast comes first so
        // that the product is computed as std::size_t.
        EXPECT_EQ(rendering.pixels.size(), static_cast<std::size_t>(rendering.size) * rendering.size * 4);
        if (rendering.size == 32) {
            EXPECT_TRUE(std::ranges::equal(rendering.pixels, config.windowIcon));
        }
    }
    // Checks the smallest-first order as well, and that 32 was present, without which the pixel
    // comparison above would not have run.
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
}

TEST(ShellConfig, ReleaseAndTestBuildsLoadThePageFromTheAppScheme) {
    const ShellConfig& config = shellConfig();
    EXPECT_EQ(config.developmentServer, "");
    // An empty development server makes pageOrigin() fall back to the app origin.
    EXPECT_EQ(config.pageOrigin(), "tessmora://localhost");
}

TEST(ShellConfig, MainWindowSpec) {
    const WindowSpec& window = shellConfig().mainWindow;
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.title, "Tessmora");
    EXPECT_EQ(window.initialSize.width, 1120);
    EXPECT_EQ(window.initialSize.height, 810);
    EXPECT_EQ(window.minimumSize.width, 360);
    EXPECT_EQ(window.minimumSize.height, 520);
    EXPECT_EQ(
        (std::array{window.background.red, window.background.green, window.background.blue, window.background.alpha}),
        (std::array<std::uint8_t, 4>{3, 9, 14, 255}));
}

TEST(ShellConfig, PolicyListsItsDirectivesInOrder) {
    // Compared as one string, so order and spacing count; where the literals are split does not,
    // since the compiler joins them.
    EXPECT_EQ(shellConfig().contentSecurityPolicy,
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' blob:; "
              "worker-src 'self'; connect-src 'self' ipc:; object-src 'none'; base-uri 'none'; form-action 'none'");
}

}  // namespace
}  // namespace tessmora
