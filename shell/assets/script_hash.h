#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tessmora::assets {

// A policy hash source for the bytes: "'sha256-" + padded Base64 of their SHA-256 digest + "'" (53 characters).
std::string sha256Source(std::span<const std::uint8_t> bytes);

}  // namespace tessmora::assets
