#include "services/file_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "services/launch_key.h"

namespace tessmora::services {
namespace {

std::string systemFailure(std::string_view action, const std::filesystem::path& path, int error) {
    return std::string(action) + " " + path.string() + ": " + std::strerror(error);
}

int openRetrying(int folder, const char* name, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::openat(folder, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The folder of a resolved path, walked from the root one name at a time with O_NOFOLLOW: a link anywhere on the
// way fails the walk instead of leading elsewhere. Fails with the system's error number.
std::expected<UniqueFd, int> openFolderOf(const std::filesystem::path& path) {
    if (!path.is_absolute() || !path.has_filename()) return std::unexpected(EINVAL);
    UniqueFd folder(openRetrying(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY));
    if (folder.get() < 0) return std::unexpected(errno);
    for (const std::filesystem::path& name : path.parent_path().relative_path()) {
        UniqueFd next(openRetrying(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
        if (next.get() < 0) return std::unexpected(errno);
        folder = std::move(next);
    }
    return folder;
}

// A name for the temporary file that no one can guess in advance, short enough for any file name's length.
std::expected<std::string, int> temporaryName() {
    const auto random = makeLaunchKey();
    if (!random) return std::unexpected(EAGAIN);
    return ".tessmora-" + random->substr(0, 24) + ".part";
}

// What stands at the file's name now: nothing, a regular file (whose identity the new file keeps) or a link
// (swapped in since the check, replaced without being followed). Anything else is refused.
std::expected<std::optional<struct stat>, int> replacedFile(int folder, const std::filesystem::path& name) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::unexpected(errno);
    }
    if (S_ISDIR(status.st_mode)) return std::unexpected(EISDIR);
    if (S_ISREG(status.st_mode)) return std::optional<struct stat>(status);
    if (S_ISLNK(status.st_mode)) return std::nullopt;
    return std::unexpected(0);  // a device, socket or pipe
}

// The permission bits a file keeps when it is written: never setuid or setgid, which would hand the new bytes the
// rights the old ones had.
mode_t keptMode(const struct stat& status) { return status.st_mode & 0777; }

// Runs `change` through the gate; false when the page that asked is gone.
bool throughGate(const ChangeGate& gate, const std::function<void()>& change) {
    if (!gate) {
        change();
        return true;
    }
    return gate(change);
}

std::string pageGone(const std::filesystem::path& path) {
    return "cannot write " + path.string() + ": the page that asked for it is gone";
}

std::string openFailure(const std::filesystem::path& path, int error) {
    if (error == 0) return "cannot open " + path.string() + ": not a regular file";
    return systemFailure("cannot open", path, error);
}

// The temporary file in `folder`, removed when dropped unless it was renamed into place.
class TemporaryFile {
  public:
    TemporaryFile(int folder, std::string name, UniqueFd file)
        : folder_(folder), name_(std::move(name)), file_(std::move(file)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!renamed_) ::unlinkat(folder_, name_.c_str(), 0);
    }

    const UniqueFd& file() const { return file_; }
    UniqueFd& file() { return file_; }

    int renameTo(const std::filesystem::path& name) {
        if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) return errno;
        renamed_ = true;
        return 0;
    }

  private:
    int folder_;
    std::string name_;
    UniqueFd file_;
    bool renamed_ = false;
};

// Private while it takes the place of a file, until it has that file's mode.
std::expected<TemporaryFile, int> createTemporaryFile(int folder, bool replacing) {
    // O_EXCL never follows a link and never opens a file that was there already.
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto name = temporaryName();
        if (!name) return std::unexpected(name.error());
        const int fd = openRetrying(folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL, replacing ? 0600 : 0666);
        if (fd >= 0) return std::expected<TemporaryFile, int>(std::in_place, folder, std::move(*name), UniqueFd(fd));
        if (errno != EEXIST) return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

// Writes every byte in blocks and asks the system to start putting each block on the disk as soon as it is written,
// so that the disk works while the rest is still being copied and the fsync that follows waits for the last blocks
// only, instead of all of them.
std::expected<void, std::string> writeStartingWriteback(const UniqueFd& file, std::span<const std::uint8_t> bytes,
                                                        const std::filesystem::path& path) {
    constexpr std::size_t blockBytes = std::size_t{4} << 20;
    for (std::size_t offset = 0; offset < bytes.size(); offset += blockBytes) {
        const auto block = bytes.subspan(offset, std::min(blockBytes, bytes.size() - offset));
        if (auto written = writeAll(file, block, path); !written) return written;
        // Only starts the disk's work (waiting at most for room in its queue); the fsync reports any failure.
        ::sync_file_range(file.get(), static_cast<off_t>(offset), static_cast<off_t>(block.size()),
                          SYNC_FILE_RANGE_WRITE);
    }
    return {};
}

// Opens the regular file at the path's name in `folder` for writing, without emptying it: non-blocking, so that a
// pipe at the name fails or opens at once instead of waiting for a reader, and never through a link.
std::expected<UniqueFd, std::string> openRegularFile(int folder, const std::filesystem::path& path, int flags) {
    UniqueFd file(openRetrying(folder, path.filename().c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | flags, 0666));
    if (file.get() < 0) return std::unexpected(openFailure(path, errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return std::unexpected(openFailure(path, errno));
    if (!S_ISREG(status.st_mode)) return std::unexpected(openFailure(path, 0));
    return file;
}

// Writes the file in place, as its several names, its folder or its owner require: setuid and setgid dropped
// first, then emptied, every byte and on the disk, all through the gate, so that no part of it lands once the page
// that asked is gone (a new page waits for it). Its identity stays.
std::expected<ReplacedFile, std::string> writeInPlace(int folder, const std::filesystem::path& path,
                                                      std::span<const std::uint8_t> bytes, const ChangeGate& gate) {
    auto file = openRegularFile(folder, path, 0);
    if (!file) return std::unexpected(file.error());
    struct stat status {};
    if (::fstat(file->get(), &status) != 0) return std::unexpected(openFailure(path, errno));
    if ((status.st_mode & 06000) != 0 && ::fchmod(file->get(), keptMode(status)) != 0) {
        return std::unexpected(systemFailure("cannot write", path, errno));
    }
    std::expected<void, std::string> written;
    if (!throughGate(gate, [&] {
            if (::ftruncate(file->get(), 0) != 0) {
                written = std::unexpected(systemFailure("cannot write", path, errno));
            } else if (written = writeStartingWriteback(*file, bytes, path); written && ::fsync(file->get()) != 0) {
                written = std::unexpected(systemFailure("cannot write", path, errno));
            }
        })) {
        return std::unexpected(pageGone(path));
    }
    if (!written) return std::unexpected(written.error());
    if (auto closed = file->close(path); !closed) return std::unexpected(closed.error());
    return ReplacedFile{};
}

// Whether a new file can be given the owner of the one it replaces: its own, or any where the process may give
// files away (root).
bool canKeepOwner(const struct stat& replaced) { return replaced.st_uid == ::geteuid() || ::geteuid() == 0; }

// Gives the new file the owner and group of the one it replaces where the process may (a user may give a file a
// group of their own, only root another owner), and its permission bits, set explicitly so that the process's
// file-creation mask cannot narrow them.
std::expected<void, int> keepIdentity(int file, const struct stat& replaced) {
    if (::fchown(file, replaced.st_uid, replaced.st_gid) != 0) ::fchown(file, static_cast<uid_t>(-1), replaced.st_gid);
    if (::fchmod(file, keptMode(replaced)) != 0) return std::unexpected(errno);
    return {};
}

}  // namespace

std::expected<UniqueFd, std::string> openForWriting(const std::filesystem::path& path, const ChangeGate& gate) {
    auto folder = openFolderOf(path);
    if (!folder) return std::unexpected(openFailure(path, folder.error()));
    auto file = openRegularFile(folder->get(), path, O_CREAT);
    if (!file) return std::unexpected(file.error());
    int error = 0;
    if (!throughGate(gate, [&] { error = ::ftruncate(file->get(), 0) == 0 ? 0 : errno; })) {
        return std::unexpected(pageGone(path));
    }
    if (error != 0) return std::unexpected(systemFailure("cannot write", path, error));
    return file;
}

std::expected<void, std::string> writeAll(const UniqueFd& file, std::span<const std::uint8_t> bytes,
                                          const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(systemFailure("cannot write", path, errno));
        }
        // A regular file never takes nothing without an error; guard the loop anyway.
        if (written == 0) return std::unexpected("cannot write " + path.string() + ": no bytes accepted");
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<ReplacedFile, std::string> writeWholeFile(const std::filesystem::path& path,
                                                        std::span<const std::uint8_t> bytes, const ChangeGate& gate) {
    auto folder = openFolderOf(path);
    if (!folder) return std::unexpected(openFailure(path, folder.error()));
    const std::filesystem::path name = path.filename();
    const auto replaced = replacedFile(folder->get(), name);
    if (!replaced) return std::unexpected(openFailure(path, replaced.error()));
    // Another name of the file would keep the old bytes after a rename, and a file of another owner would become
    // this user's.
    if (*replaced && ((*replaced)->st_nlink > 1 || !canKeepOwner(**replaced))) {
        return writeInPlace(folder->get(), path, bytes, gate);
    }
    auto temporary = createTemporaryFile(folder->get(), replaced->has_value());
    if (!temporary) {
        // A folder that takes no new file may still hold a file this process may write.
        if (*replaced && (temporary.error() == EACCES || temporary.error() == EPERM)) {
            return writeInPlace(folder->get(), path, bytes, gate);
        }
        return std::unexpected(openFailure(path, temporary.error()));
    }
    if (auto written = writeStartingWriteback(temporary->file(), bytes, path); !written) {
        return std::unexpected(written.error());
    }
    if (*replaced) {
        if (auto kept = keepIdentity(temporary->file().get(), **replaced); !kept) {
            return std::unexpected(systemFailure("cannot write", path, kept.error()));
        }
    }
    // On the disk before the rename, so a crash leaves the old file or the new one, never an empty one.
    if (::fsync(temporary->file().get()) != 0) return std::unexpected(systemFailure("cannot write", path, errno));
    if (auto closed = temporary->file().close(path); !closed) return std::unexpected(closed.error());
    // Whatever stands at the name now, held without being opened for reading or following a link; nothing when
    // the name is free.
    ReplacedFile held{UniqueFd(openRetrying(folder->get(), name.c_str(), O_PATH | O_NOFOLLOW))};
    int error = 0;
    if (!throughGate(gate, [&] { error = temporary->renameTo(name); })) return std::unexpected(pageGone(path));
    if (error != 0) return std::unexpected(systemFailure("cannot replace", path, error));
    ::fsync(folder->get());  // the rename itself; the file is in place whether or not this reaches the disk
    return held;
}

}  // namespace tessmora::services
