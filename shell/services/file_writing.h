#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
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

// Creates the file when it is missing and empties it when it is present.
std::expected<UniqueFd, std::string> openForWriting(const std::filesystem::path& path);

// Writes every byte, continuing after short writes. Failures name the path and the system's error.
std::expected<void, std::string> writeAll(const UniqueFd& file, std::span<const std::uint8_t> bytes,
                                          const std::filesystem::path& path);

// Open, write all, close: the file holds exactly `bytes` afterwards.
std::expected<void, std::string> writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace tessmora::services
