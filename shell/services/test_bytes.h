/*
 * Small helpers that let tests write and read files and turn text into request bodies.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "services/command.h"
#include "test_support/file_bytes.h"

namespace tessmora::services {

// The temporary stream closes, and so flushes, before the function returns.
inline void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& path) { return test_support::fileBytes<std::string>(path); }

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace tessmora::services
