#include "program_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tessmora {
namespace {

using services::UniqueFd;

std::string describeMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::expected<OwnFolder, std::string> openOwnFolderAt(int parent, const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd folder(::openat(parent, name.c_str(), flags));
    if (folder.get() < 0 && errno == ENOENT) {
        // Another start of the program may make it at the same moment: then both open the one folder.
        if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::unexpected(path.string() + ": cannot be made: " + std::strerror(errno));
        }
        folder = UniqueFd(::openat(parent, name.c_str(), flags));
    }
    if (folder.get() < 0) {
        if (errno == ELOOP || errno == ENOTDIR) return std::unexpected(path.string() + " is a link or not a folder");
        return std::unexpected(path.string() + ": " + std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(folder.get(), &status) != 0) return std::unexpected(path.string() + ": " + std::strerror(errno));
    if (status.st_uid != ::geteuid()) return std::unexpected(path.string() + " belongs to another user");
    // Others who may write in it may have planted anything there already. One they may only read or enter (made
    // with the usual umask, by an earlier version or by hand) is made this user's alone.
    if ((status.st_mode & (S_IWGRP | S_IWOTH | S_ISUID | S_ISGID | S_ISVTX)) != 0) {
        return std::unexpected(path.string() + " is open to others (mode " + describeMode(status.st_mode) + ")");
    }
    if ((status.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0) {
        return std::unexpected(path.string() + ": cannot be made this user's alone: " + std::strerror(errno));
    }
    return OwnFolder{path, std::move(folder)};
}

}  // namespace

std::expected<OwnFolder, std::string> openOwnFolder(const std::filesystem::path& parent, std::string_view name) {
    // The parent is the user's to choose, a link to another disk among them.
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
    const UniqueFd parentFolder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFolder.get() < 0) return std::unexpected(parent.string() + ": " + std::strerror(errno));
    return openOwnFolderAt(parentFolder.get(), parent / name);
}

std::expected<OwnFolder, std::string> openOwnFolder(const OwnFolder& parent, std::string_view name) {
    return openOwnFolderAt(parent.descriptor.get(), parent.path / name);
}

std::expected<void, std::string> removeUnlessRegularFile(const OwnFolder& folder,
                                                         const std::filesystem::path& relative) {
    UniqueFd current(::dup(folder.descriptor.get()));
    std::filesystem::path reached = folder.path;
    std::filesystem::path last;
    for (const std::filesystem::path& name : relative) {
        if (!last.empty()) {
            UniqueFd next(::openat(current.get(), last.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.get() < 0 && errno == ENOENT) return {};
            if (next.get() < 0 && errno != ELOOP && errno != ENOTDIR) {
                return std::unexpected((reached / last).string() + ": " + std::strerror(errno));
            }
            if (next.get() < 0) break;  // not a folder: it goes, and with it what the path names
            reached /= last;
            current = std::move(next);
        }
        last = name;
    }
    struct stat status {};
    if (::fstatat(current.get(), last.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return std::unexpected((reached / last).string() + ": " + std::strerror(errno));
    }
    const bool wanted = reached / last == folder.path / relative && S_ISREG(status.st_mode);
    if (wanted) return {};
    if (::unlinkat(current.get(), last.c_str(), S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) != 0) {
        return std::unexpected((reached / last).string() + " cannot be removed: " + std::strerror(errno));
    }
    return {};
}

}  // namespace tessmora
