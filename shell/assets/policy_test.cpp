/*
 * Checks buildPolicyHeader by comparing whole header strings, so the order of directives and
 * sources and the spacing count as well. Two plain tests cover a full policy with and without
 * hashes; the parameterised cases cover missing directives, a missing 'self' and untidy spacing.
 */
#include "assets/policy.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace tessmora::assets {
namespace {

// Already spaced the way the header is rendered, with "; " between directives and one space
// between sources; the test without hashes relies on that to get the same text back.
constexpr std::string_view policy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' blob:; "
    "worker-src 'self'; connect-src 'self' ipc:; object-src 'none'; base-uri 'none'; form-action 'none'";

constexpr std::array<std::string_view, 2> scriptHashes = {"'sha256-AAAA'", "'sha256-BBBB'"};

TEST(PolicyHeader, AppendsScriptHashesAndKeepsEverythingElse) {
    EXPECT_EQ(buildPolicyHeader(policy, {.scripts = scriptHashes, .styles = {}}),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-AAAA' 'sha256-BBBB'; "
              "style-src 'self'; img-src 'self' blob:; worker-src 'self'; connect-src 'self' ipc:; "
              "object-src 'none'; base-uri 'none'; form-action 'none'");
}

TEST(PolicyHeader, WithoutHashesIsThePolicyAsWritten) { EXPECT_EQ(buildPolicyHeader(policy, {}), policy); }

struct AppendCase {
    const char* name;
    // Makes GoogleTest print the case's name in messages rather than the raw bytes of the struct.
    friend void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.name; }
    std::string_view policy;
    std::string_view expected;
};

class PolicyAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(PolicyAppend, AddsSelfBesideHashes) {
    constexpr std::array<std::string_view, 1> styles = {"'sha256-CCCC'"};
    EXPECT_EQ(buildPolicyHeader(GetParam().policy, {.scripts = scriptHashes, .styles = styles}), GetParam().expected);
}

// In the first case neither directive exists, so both are appended after default-src, each
// starting with 'self'. In the second, 'self' lands after the existing source and before the
// hashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyAppend,
    testing::Values(
        AppendCase{"missingDirectivesAreAdded", "default-src 'none'",
                   "default-src 'none'; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'; style-src 'self' 'sha256-CCCC'"},
        AppendCase{"selfAddedWhenAbsent", "script-src 'wasm-unsafe-eval'; style-src 'none'",
                   "script-src 'wasm-unsafe-eval' 'self' 'sha256-AAAA' 'sha256-BBBB'; "
                   "style-src 'none' 'self' 'sha256-CCCC'"},
        AppendCase{"looseSpacingIsTidied", "  script-src  'self' ;style-src 'self';",
                   "script-src 'self' 'sha256-AAAA' 'sha256-BBBB'; style-src 'self' 'sha256-CCCC'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessmora::assets
