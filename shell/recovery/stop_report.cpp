/*
 * Builds the title, message and button text shown when the program cannot keep its studio running.
 * The caller gives a cause, a detail and the user's languages; the languages pick one of two
 * constant text tables, and the cause picks the message in it. Nothing is kept between calls.
 */
#include "recovery/stop_report.h"

#include "dialogs/dialog_texts.h"

namespace tessmora::recovery {
namespace {

// One language's texts; the sandbox's and the folder's messages have the detail between their two halves.
struct Texts {
    std::string_view title;
    // This text and the next say "three times within a minute", which matches RestartBudget's
    // endsAllowed and window: a change there needs both languages changed here.
    std::string_view crashed;
    std::string_view memory;
    // Ends with an opening bracket that the next field closes, so the detail needs no brackets or
    // full stop of its own.
    std::string_view noSandboxBefore;
    std::string_view noSandboxAfter;
    std::string_view folderBefore;
    std::string_view folderAfter;
    std::string_view quit;
};

// Filled by position, and every field has the same type: a text out of order still compiles and
// shows in the wrong place.
constexpr Texts english{
    "Tessmora had to stop",
    "The studio stopped three times within a minute, so Tessmora will not restart it again. Quit Tessmora and start "
    "it again. If this keeps happening, restart your computer.",
    "The studio ran out of memory three times within a minute, so Tessmora will not restart it again. Quit "
    "Tessmora, close other programs and add fewer or smaller images.",
    "Tessmora opens images only inside a protective sandbox, and the sandbox could not start (",
    "). Make sure the bubblewrap package is installed and that your system allows user namespaces, then start "
    "Tessmora again.",
    "Tessmora keeps its caches and settings in folders of its own, and one of them cannot be used safely (",
    "). Remove it, then start Tessmora again.",
    "Quit",
};

constexpr Texts german{
    "Tessmora musste beendet werden",
    "Das Studio wurde innerhalb einer Minute dreimal beendet, daher startet Tessmora es nicht erneut. Beende "
    "Tessmora und starte es neu. Wenn das wieder passiert, starte deinen Computer neu.",
    "Das Studio hatte innerhalb einer Minute dreimal nicht genug Arbeitsspeicher, daher startet Tessmora es nicht "
    "erneut. Beende Tessmora, schließe andere Programme und füge weniger oder kleinere Bilder hinzu.",
    "Tessmora öffnet Bilder nur in einer schützenden Sandbox, und diese konnte nicht starten (",
    "). Stelle sicher, dass das Paket bubblewrap installiert ist und dein System User-Namespaces erlaubt, und "
    "starte Tessmora dann neu.",
    "Tessmora legt Zwischenspeicher und Einstellungen in eigenen Ordnern ab, und einer davon kann nicht sicher "
    "verwendet werden (",
    "). Entferne ihn und starte Tessmora dann neu.",
    "Beenden",
};

// The detail is used only for the sandbox and folder causes. With "/a/b is a link or not a folder"
// the folder message reads "... used safely (/a/b is a link or not a folder). Remove it, ...".
std::string messageOf(const Texts& texts, StopCause cause, std::string_view detail) {
    switch (cause) {
        case StopCause::crashed:
            return std::string(texts.crashed);
        case StopCause::memory:
            return std::string(texts.memory);
        case StopCause::noSandbox:
            return std::string(texts.noSandboxBefore) + std::string(detail) + std::string(texts.noSandboxAfter);
        case StopCause::folder:
            // Leaves the switch for the folder message below, so the function ends in a return for
            // any value.
            break;
    }
    return std::string(texts.folderBefore) + std::string(detail) + std::string(texts.folderAfter);
}

}  // namespace

StopReport stopReport(StopCause cause, std::string_view detail, std::span<const std::string> languages) {
    // Any language other than German gets the English texts.
    const Texts& texts = dialogs::systemLanguage(languages) == dialogs::Language::german ? german : english;
    return {std::string(texts.title), messageOf(texts, cause, detail), std::string(texts.quit)};
}

}  // namespace tessmora::recovery
