/*
 * Runs one check over a table of names and expected types, where an empty type stands for an
 * unknown or missing extension.
 */
#include "drop/media_type.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace tessmora::drop {
namespace {

class MediaTypeForName : public testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(MediaTypeForName, FollowsTheExtension) {
    const auto& [name, expected] = GetParam();
    EXPECT_EQ(mediaTypeForName(name), expected);
}

// The last dot decides, so a.b.webp is a WebP image and photo.jpg.part is unknown. In "photo." the
// dot is found but leaves an empty extension, which matches no row.
INSTANTIATE_TEST_SUITE_P(Names, MediaTypeForName,
                         testing::Values(std::tuple{"photo.jpg", "image/jpeg"}, std::tuple{"photo.JPEG", "image/jpeg"},
                                         std::tuple{"scan.png", "image/png"}, std::tuple{"a.b.webp", "image/webp"},
                                         std::tuple{"Café.PnG", "image/png"}, std::tuple{"notes.txt", "text/plain"},
                                         std::tuple{"archive.zip", "application/zip"}, std::tuple{"README", ""},
                                         std::tuple{"photo.", ""}, std::tuple{"photo.raw", ""},
                                         std::tuple{"photo.jpg.part", ""}, std::tuple{"", ""}));

}  // namespace
}  // namespace tessmora::drop
