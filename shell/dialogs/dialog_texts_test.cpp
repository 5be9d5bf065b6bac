/*
 * Checks the order in which a dialog's language is settled, page first and system second, and the
 * wording of the titles. The two system lists at the top are shared by the language tests and
 * stand for opposite outcomes.
 */
#include "dialogs/dialog_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessmora::dialogs {
namespace {

const std::vector<std::string> germanSystem = {"de-AT", "de", "en-US"};
// German in second place must not count, so a lookup that searched the whole list would fail with
// this one.
const std::vector<std::string> englishSystem = {"en-GB", "de-DE"};

TEST(DialogLanguage, IsTheStudiosWhenThePageDeclaresOneOfItsTwo) {
    // The system list disagrees with the page in both checks, so a result taken from the system
    // would show.
    EXPECT_EQ(dialogLanguage("de", englishSystem), Language::german);
    EXPECT_EQ(dialogLanguage("en", germanSystem), Language::english);
}

// The page is not trusted to say more than which of the two texts it wants.
TEST(DialogLanguage, IsTheSystemsForAnythingElseThePageSays) {
    // Each value runs against both systems, since one alone could not tell a fallback from a fixed
    // answer. "DE" and "de-AT" are here because the page's value is compared exactly, unlike a
    // system tag.
    for (const std::optional<std::string_view> said :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{""}, std::optional<std::string_view>{"fr"},
          std::optional<std::string_view>{"DE"}, std::optional<std::string_view>{"de-AT"},
          std::optional<std::string_view>{"de\n"}, std::optional<std::string_view>{"<b>de</b>"}}) {
        EXPECT_EQ(dialogLanguage(said, germanSystem), Language::german) << said.value_or("(nothing)");
        EXPECT_EQ(dialogLanguage(said, englishSystem), Language::english) << said.value_or("(nothing)");
    }
}

TEST(SystemLanguage, IsGermanOnlyWhenGermanIsWantedMost) {
    EXPECT_EQ(systemLanguage(germanSystem), Language::german);
    EXPECT_EQ(systemLanguage(std::vector<std::string>{"de"}), Language::german);
    EXPECT_EQ(systemLanguage(englishSystem), Language::english);
    EXPECT_EQ(systemLanguage(std::vector<std::string>{"dea"}), Language::english);
    // An empty list has no first entry to read and must give English.
    EXPECT_EQ(systemLanguage(std::vector<std::string>{}), Language::english);
}

TEST(DialogTitle, NamesTheActionInBothLanguages) {
    EXPECT_EQ(dialogTitle(DialogPurpose::saveImage, Language::english), "Save image");
    EXPECT_EQ(dialogTitle(DialogPurpose::saveImage, Language::german), "Bild speichern");
    EXPECT_EQ(dialogTitle(DialogPurpose::saveArchive, Language::english), "Save ZIP archive");
    EXPECT_EQ(dialogTitle(DialogPurpose::saveArchive, Language::german), "ZIP-Archiv speichern");
    EXPECT_EQ(dialogTitle(DialogPurpose::chooseImages, Language::english), "Choose images");
    EXPECT_EQ(dialogTitle(DialogPurpose::chooseImages, Language::german), "Bilder auswählen");
}

}  // namespace
}  // namespace tessmora::dialogs
