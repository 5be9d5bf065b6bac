#include "services/file_writing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tessmora::services {
namespace {

std::string systemFailure(std::string_view action, const std::filesystem::path& path, int error) {
    return std::string(action) + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> UniqueFd::close(const std::filesystem::path& path) {
    // After close() the descriptor is released even when it reports an error, so it is never retried.
    const int result = ::close(std::exchange(fd_, -1));
    if (result != 0) return std::unexpected(systemFailure("cannot close", path, errno));
    return {};
}

std::expected<UniqueFd, std::string> openForWriting(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(systemFailure("cannot open", path, errno));
    return UniqueFd(fd);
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

std::expected<void, std::string> writeWholeFile(const std::filesystem::path& path,
                                                std::span<const std::uint8_t> bytes) {
    auto file = openForWriting(path);
    if (!file) return std::unexpected(file.error());
    if (auto written = writeAll(*file, bytes, path); !written) return written;
    return file->close(path);
}

}  // namespace tessmora::services
