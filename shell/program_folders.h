#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "services/unique_fd.h"

namespace tessmora {

// A folder of the program's own, held open.
struct OwnFolder {
    std::filesystem::path path;
    services::UniqueFd descriptor;
};

// The folder `name` in `parent` (which is made with its parents when missing), made with mode 0700 when missing and
// opened without following a link. It is the program's own only as a real directory that this user owns and no one
// else may enter (mode 0700): a folder that another user made, or one open to others, may hold files that someone
// planted for the engine to open, and a link would hand web content whatever it points to (the user's documents,
// the home). The error names the folder and what stands there instead.
std::expected<OwnFolder, std::string> openOwnFolder(const std::filesystem::path& parent, std::string_view name);

// The same rule for the folder `name` inside a folder of the program's own.
std::expected<OwnFolder, std::string> openOwnFolder(const OwnFolder& parent, std::string_view name);

// Removes whatever stands at `relative` (a path inside `folder`) unless it is a regular file: a link, a pipe, a
// socket or a device there, or in place of a folder on the way, goes; nothing there is fine. The folders are
// walked without following a link, and nothing is opened for reading, so nothing planted is followed or waited
// for. The error says what could not be removed.
std::expected<void, std::string> removeUnlessRegularFile(const OwnFolder& folder,
                                                         const std::filesystem::path& relative);

}  // namespace tessmora
