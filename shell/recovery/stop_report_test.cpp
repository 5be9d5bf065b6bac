/*
 * Pins down the dialog wording that stopReport returns, calling it directly with a cause, a detail
 * text and a language list. One test varies the list to check which language is chosen; the other
 * goes through the causes and checks the message, including where the detail ends up in it. Both
 * share the two language lists below.
 */
#include "recovery/stop_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessmora::recovery {
namespace {

// German is listed too, but second, so a search for German anywhere in the list would wrongly pick
// it.
const std::vector<std::string> english{"en-GB", "de"};
// The first entry carries a region, so "de-AT" has to count as German without equalling "de".
const std::vector<std::string> german{"de-AT", "de", "en-US"};

TEST(StopReport, SpeaksTheSystemsMostWantedLanguageOfTheTwo) {
    EXPECT_EQ(stopReport(StopCause::crashed, "", english).title, "Tessmora had to stop");
    EXPECT_EQ(stopReport(StopCause::crashed, "", english).quit, "Quit");
    EXPECT_EQ(stopReport(StopCause::crashed, "", german).title, "Tessmora musste beendet werden");
    EXPECT_EQ(stopReport(StopCause::crashed, "", german).quit, "Beenden");
    // Neither language is wanted here, so English is the fallback.
    EXPECT_EQ(stopReport(StopCause::crashed, "", std::vector<std::string>{"fr-FR"}).quit, "Quit");
    // "dev" begins with the letters "de" but is another language tag; comparing only two
    // characters would answer "Beenden".
    EXPECT_EQ(stopReport(StopCause::crashed, "", std::vector<std::string>{"dev"}).quit, "Quit");
}

TEST(StopReport, EachCauseSaysWhatTheUserCanDo) {
    const struct {
        StopCause cause;
        std::string_view detail;
        const std::vector<std::string>& languages;
        std::string_view message;
    } cases[] = {
        {StopCause::memory, "", english,
         "The studio ran out of memory three times within a minute, so Tessmora will not restart it again. Quit "
         "Tessmora, close other programs and add fewer or smaller images."},
        {StopCause::crashed, "", german,
         "Das Studio wurde innerhalb einer Minute dreimal beendet, daher startet Tessmora es nicht erneut. Beende "
         "Tessmora und starte es neu. Wenn das wieder passiert, starte deinen Computer neu."},
        {StopCause::folder, "/home/ada/.cache/studio is a link or not a folder", english,
         "Tessmora keeps its caches and settings in folders of its own, and one of them cannot be used safely "
         "(/home/ada/.cache/studio is a link or not a folder). Remove it, then start Tessmora again."},
        {StopCause::folder, "x", german,
         "Tessmora legt Zwischenspeicher und Einstellungen in eigenen Ordnern ab, und einer davon kann nicht sicher "
         "verwendet werden (x). Entferne ihn und starte Tessmora dann neu."},
    };
    for (const auto& [cause, detail, languages, message] : cases) {
        // Compares the entire text, so any rewording of these messages has to be repeated in the
        // table.
        EXPECT_EQ(stopReport(cause, detail, languages).message, message);
    }
    // Only fragments are checked for this cause, leaving the rest of its wording free to change.
    const std::string sandbox =
        stopReport(StopCause::noSandbox, "bwrap: Creating new namespace failed", english).message;
    // The parentheses are part of the search: the detail must appear unaltered between them.
    // Streaming the message shows it on failure, where the comparison alone would print just
    // positions.
    EXPECT_NE(sandbox.find("(bwrap: Creating new namespace failed)"), std::string::npos) << sandbox;
    EXPECT_NE(sandbox.find("bubblewrap package is installed"), std::string::npos) << sandbox;
    EXPECT_NE(stopReport(StopCause::noSandbox, "x", german).message.find("Paket bubblewrap"), std::string::npos);
}

}  // namespace
}  // namespace tessmora::recovery
