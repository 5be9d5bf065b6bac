#include "recovery/stop_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessmora::recovery {
namespace {

const std::vector<std::string> english{"en-GB", "de"};
const std::vector<std::string> german{"de-AT", "de", "en-US"};

TEST(StopReport, SpeaksTheSystemsMostWantedLanguageOfTheTwo) {
    EXPECT_EQ(stopReport(StopCause::crashed, "", english).title, "Tessmora had to stop");
    EXPECT_EQ(stopReport(StopCause::crashed, "", english).quit, "Quit");
    EXPECT_EQ(stopReport(StopCause::crashed, "", german).title, "Tessmora musste beendet werden");
    EXPECT_EQ(stopReport(StopCause::crashed, "", german).quit, "Beenden");
    EXPECT_EQ(stopReport(StopCause::crashed, "", std::vector<std::string>{"fr-FR"}).quit, "Quit");
    EXPECT_EQ(stopReport(StopCause::crashed, "", std::vector<std::string>{"dev"}).quit, "Quit");
}

TEST(StopReport, EachCauseSaysWhatTheUserCanDo) {
    EXPECT_EQ(stopReport(StopCause::memory, "", english).message,
              "The studio ran out of memory three times within a minute, so Tessmora will not restart it again. "
              "Quit Tessmora, close other programs and add fewer or smaller images.");
    EXPECT_EQ(stopReport(StopCause::crashed, "", german).message,
              "Das Studio wurde innerhalb einer Minute dreimal beendet, daher startet Tessmora es nicht erneut. "
              "Beende Tessmora und starte es neu. Wenn das wieder passiert, starte deinen Computer neu.");
    const std::string sandbox =
        stopReport(StopCause::noSandbox, "bwrap: Creating new namespace failed", english).message;
    EXPECT_NE(sandbox.find("(bwrap: Creating new namespace failed)"), std::string::npos) << sandbox;
    EXPECT_NE(sandbox.find("bubblewrap package is installed"), std::string::npos) << sandbox;
    EXPECT_NE(stopReport(StopCause::noSandbox, "x", german).message.find("Paket bubblewrap"), std::string::npos);
    EXPECT_EQ(stopReport(StopCause::folder, "/home/ada/.cache/studio is a link or not a folder", english).message,
              "Tessmora keeps its caches and settings in folders of its own, and one of them cannot be used safely "
              "(/home/ada/.cache/studio is a link or not a folder). Remove it, then start Tessmora again.");
    EXPECT_EQ(stopReport(StopCause::folder, "x", german).message,
              "Tessmora legt Zwischenspeicher und Einstellungen in eigenen Ordnern ab, und einer davon kann nicht "
              "sicher verwendet werden (x). Entferne ihn und starte Tessmora dann neu.");
}

}  // namespace
}  // namespace tessmora::recovery
