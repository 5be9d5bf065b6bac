#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_texts.h"
#include "services/command.h"
#include "services/file_scope.h"

namespace tessmora::services {

struct FileFilter {
    std::string name;                     // display text
    std::vector<std::string> extensions;  // without the dot
};

struct SaveDialogOptions {
    std::optional<std::string> title;
    std::optional<std::string> defaultPath;
    std::vector<FileFilter> filters;
    std::optional<bool> canCreateDirectories;  // nothing: the dialog's own default
};

// Where the dialog opens and which name it suggests.
struct DialogStart {
    std::optional<std::filesystem::path> folder;
    std::optional<std::string> suggestedName;
};

// The file-name pattern that lists the files of an extension in the dialog, whatever their letter case
// ("*.[jJ][pP][gG]" also lists "PHOTO.JPG"): dialogs match patterns case-sensitively. Pattern characters in an
// extension are bracketed so they only match themselves.
std::string filterPattern(std::string_view extension);

// The save command's JSON arguments, {"options": {...}}; absent or null options are the defaults.
std::expected<SaveDialogOptions, std::string> parseSaveArguments(std::span<const std::uint8_t> body);

// An existing folder opens the dialog there; otherwise the folder part (when not empty) opens it and the file name
// is suggested, so a bare file name keeps the system's default folder.
DialogStart dialogStartFor(std::string_view defaultPath);

// Where a save dialog opens when the page names no folder: the folder of the file chosen last in this run while it
// is still a folder, else the user's Pictures folder when there is one, else the home folder.
std::filesystem::path defaultSaveFolder(const std::optional<std::filesystem::path>& lastChosenFile,
                                        const std::optional<std::filesystem::path>& pictures,
                                        const std::filesystem::path& home);

// What a save dialog is for: the ZIP archive when the file type it saves is zip (its first filter's first
// extension, or without filters the suggested name's, letter case aside), an image otherwise.
dialogs::DialogPurpose savePurpose(const SaveDialogOptions& options);

// A save dialog's title: the page's own when it gives one, otherwise the action in `language`.
std::string saveDialogTitle(const SaveDialogOptions& options, dialogs::Language language);

// The user's answer to a save dialog: the chosen path, or nothing when the user cancelled.
using SaveDialogAnswer = std::function<void(std::optional<std::string> chosen)>;

// Shows the native dialog and returns at once, so no thread waits while the user decides; `answer` is called once,
// when the user has answered. The platform supplies it.
using SaveDialogRunner = std::function<void(const SaveDialogOptions&, SaveDialogAnswer answer)>;

// Save: the chosen path is in the scope before the reply carries it to the page. Replies the path or null as JSON;
// malformed options are replied at once and show no dialog.
void save(const CommandRequest& request, FileScope& scope, const SaveDialogRunner& runDialog,
          CommandReplyHandler reply);

}  // namespace tessmora::services
