#include "services/unique_fd.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessmora::services {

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
    if (result != 0) return std::unexpected("cannot close " + path.string() + ": " + std::strerror(errno));
    return {};
}

}  // namespace tessmora::services
