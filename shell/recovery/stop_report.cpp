#include "recovery/stop_report.h"

namespace tessmora::recovery {
namespace {

StopReport english(StopCause cause, std::string_view detail) {
    StopReport report{"Tessmora had to stop", "", "Quit"};
    switch (cause) {
        case StopCause::crashed:
            report.message =
                "The studio stopped three times within a minute, so Tessmora will not restart it again. Quit "
                "Tessmora and start it again. If this keeps happening, restart your computer.";
            break;
        case StopCause::memory:
            report.message =
                "The studio ran out of memory three times within a minute, so Tessmora will not restart it again. "
                "Quit Tessmora, close other programs and add fewer or smaller images.";
            break;
        case StopCause::noSandbox:
            report.message =
                "Tessmora opens images only inside a protective sandbox, and the sandbox could not start (" +
                std::string(detail) +
                "). Make sure the bubblewrap package is installed and that your system allows user "
                "namespaces, then start Tessmora again.";
            break;
    }
    return report;
}

StopReport german(StopCause cause, std::string_view detail) {
    StopReport report{"Tessmora musste beendet werden", "", "Beenden"};
    switch (cause) {
        case StopCause::crashed:
            report.message =
                "Das Studio wurde innerhalb einer Minute dreimal beendet, daher startet Tessmora es nicht erneut. "
                "Beende Tessmora und starte es neu. Wenn das wieder passiert, starte deinen Computer neu.";
            break;
        case StopCause::memory:
            report.message =
                "Das Studio hatte innerhalb einer Minute dreimal nicht genug Arbeitsspeicher, daher startet Tessmora "
                "es nicht erneut. Beende Tessmora, schließe andere Programme und füge weniger oder kleinere Bilder "
                "hinzu.";
            break;
        case StopCause::noSandbox:
            report.message =
                "Tessmora öffnet Bilder nur in einer schützenden Sandbox, und diese konnte nicht starten (" +
                std::string(detail) +
                "). Stelle sicher, dass das Paket bubblewrap installiert ist und dein System "
                "User-Namespaces erlaubt, und starte Tessmora dann neu.";
            break;
    }
    return report;
}

}  // namespace

StopReport stopReport(StopCause cause, std::string_view detail, std::span<const std::string> languages) {
    const bool inGerman = !languages.empty() && (languages.front() == "de" || languages.front().starts_with("de-"));
    return inGerman ? german(cause, detail) : english(cause, detail);
}

}  // namespace tessmora::recovery
