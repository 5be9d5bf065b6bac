/*
 * Picks the language of the shell's dialogs and looks up their titles. The page's choice wins only
 * as an exact "de" or "en"; otherwise the system's first language tag decides, with English as the
 * last resort.
 */
#include "dialogs/dialog_texts.h"

namespace tessmora::dialogs {

Language systemLanguage(std::span<const std::string> systemLanguages) {
    // The hyphen keeps out tags that merely begin with the same letters: "de-AT" matches, "dea"
    // does not. Later entries are never looked at.
    const bool german =
        !systemLanguages.empty() && (systemLanguages.front() == "de" || systemLanguages.front().starts_with("de-"));
    return german ? Language::german : Language::english;
}

Language dialogLanguage(std::optional<std::string_view> pageLanguage, std::span<const std::string> systemLanguages) {
    if (pageLanguage == "de") return Language::german;
    if (pageLanguage == "en") return Language::english;
    return systemLanguage(systemLanguages);
}

std::string_view dialogTitle(DialogPurpose purpose, Language language) {
    const bool german = language == Language::german;
    switch (purpose) {
        case DialogPurpose::saveImage:
            return german ? "Bild speichern" : "Save image";
        case DialogPurpose::saveArchive:
            return german ? "ZIP-Archiv speichern" : "Save ZIP archive";
        case DialogPurpose::chooseImages:
            break;
    }
    return german ? "Bilder auswählen" : "Choose images";
}

}  // namespace tessmora::dialogs
