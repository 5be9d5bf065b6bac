#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessmora::dialogs {

// The two languages the shell's own dialogs speak, as the studio does.
enum class Language { english, german };

// German when the system's most wanted language (a language tag such as "de-AT") is German, English otherwise.
Language systemLanguage(std::span<const std::string> systemLanguages);

// The studio's language when its page declares exactly one of its two ("de" or "en"), as the studio sets the
// document's language; otherwise, nothing or anything else the page says, the system's.
Language dialogLanguage(std::optional<std::string_view> pageLanguage, std::span<const std::string> systemLanguages);

// What a native dialog of the shell is for, which its title names.
enum class DialogPurpose { saveImage, saveArchive, chooseImages };

std::string_view dialogTitle(DialogPurpose purpose, Language language);

}  // namespace tessmora::dialogs
