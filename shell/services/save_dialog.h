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

// The save command's JSON arguments, {"options": {...}}; absent or null options are the defaults.
std::expected<SaveDialogOptions, std::string> parseSaveArguments(std::span<const std::uint8_t> body);

// An existing folder opens the dialog there; otherwise the folder part (when not empty) opens it and the file name
// is suggested, so a bare file name keeps the system's default folder.
DialogStart dialogStartFor(std::string_view defaultPath);

// Shows the native dialog and returns the chosen path, or nothing when the user cancelled. The platform supplies it;
// it is called on a worker thread and returns once the user has answered.
using SaveDialogRunner = std::function<std::optional<std::string>(const SaveDialogOptions&)>;

// Save: the chosen path is in the scope before the reply carries it to the page. Replies the path or null as JSON.
CommandResult save(const CommandRequest& request, FileScope& scope, const SaveDialogRunner& runDialog);

}  // namespace tessmora::services
