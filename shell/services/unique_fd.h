#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <utility>

namespace tessmora::services {

// An open file descriptor, closed when dropped.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    // Closes now and reports the system's error, which a late write failure may surface only here.
    std::expected<void, std::string> close(const std::filesystem::path& path);

  private:
    int fd_;
};

}  // namespace tessmora::services
