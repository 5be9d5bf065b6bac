/*
 * Checks percent-decoding followed by UTF-8 repair on a table of inputs, and the strict variant
 * that refuses what the other would repair.
 */
#include "percent_decoding.h"

#include <gtest/gtest.h>

namespace tessmora::text {
namespace {

struct DecodeCase {
    const char* name;
    std::string_view input;
    std::string_view decodedRepaired;
};

class PercentDecodeRepair : public testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecodeRepair, DecodesAndRepairs) {
    EXPECT_EQ(repairUtf8(percentDecode(GetParam().input)), GetParam().decodedRepaired);
}

// The replacements are counted by how far a sequence was valid. E2 82 is a proper start of a
// three-byte sequence, so it becomes one U+FFFD. C0 can never start one, and A0 may not follow ED,
// so there each byte gets its own: two and three.
INSTANTIATE_TEST_SUITE_P(Cases, PercentDecodeRepair,
                         testing::Values(DecodeCase{"plain", "/assets/a.css", "/assets/a.css"},
                                         DecodeCase{"hyphen", "/index%2DBknUT5D8.css", "/index-BknUT5D8.css"},
                                         DecodeCase{"lowerHex", "%e2%82%ac", "\xE2\x82\xAC"},
                                         DecodeCase{"nonAscii", "/Caf%C3%A9.jpg", "/Caf\xC3\xA9.jpg"},
                                         DecodeCase{"badEscapeKept", "/a%zz%4", "/a%zz%4"},
                                         DecodeCase{"loneContinuation", "%80x", "\xEF\xBF\xBDx"},
                                         DecodeCase{"truncatedSequenceIsOneReplacement", "%E2%82x", "\xEF\xBF\xBDx"},
                                         DecodeCase{"overlong", "%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                                         DecodeCase{"surrogate", "%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PercentDecodeUtf8, RefusesInvalidUtf8) {
    EXPECT_EQ(percentDecodeUtf8("/tmp/Caf%C3%A9.zip"), "/tmp/Caf\xC3\xA9.zip");
    // The byte FF occurs nowhere in UTF-8, so the result is empty, not a path with U+FFFD in it.
    EXPECT_EQ(percentDecodeUtf8("/tmp/%FF.zip"), std::nullopt);
}

}  // namespace
}  // namespace tessmora::text
