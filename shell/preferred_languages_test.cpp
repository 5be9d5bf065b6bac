/*
 * Runs one table of locale lists through the conversion and compares the whole result, so the
 * order of the tags is checked as well as their content.
 */
#include "preferred_languages.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tessmora {
namespace {

struct LanguageCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // its raw bytes.
    friend void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }
    std::vector<std::string_view> localeNames;
    std::vector<std::string> expected;
};

class PreferredLanguages : public testing::TestWithParam<LanguageCase> {};

TEST_P(PreferredLanguages, BecomeLanguageTags) {
    EXPECT_EQ(preferredLanguages(GetParam().localeNames), GetParam().expected);
}

// In "modifier", both "sr_RS@latin" and "sr_RS" become "sr-RS", so the second is dropped. The
// lambda at the end turns each case's name into part of the test's name, so names must be unique
// and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferredLanguages,
    testing::Values(LanguageCase{"glibStyle", {"de_AT.UTF-8", "de_AT", "de.UTF-8", "de", "C"}, {"de-AT", "de"}},
                    LanguageCase{"listOfLanguages",
                                 {"de_DE.UTF-8", "de_DE", "de", "en_GB", "en", "C"},
                                 {"de-DE", "de", "en-GB", "en"}},
                    LanguageCase{"modifier", {"sr_RS@latin", "sr_RS", "sr@latin", "sr", "C"}, {"sr-RS", "sr"}},
                    LanguageCase{"onlyTheCLocale", {"C"}, {"en-US"}},
                    LanguageCase{"posix", {"POSIX", "C.UTF-8", "C"}, {"en-US"}},
                    LanguageCase{"nothing", {}, {"en-US"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessmora
