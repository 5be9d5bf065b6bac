#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
