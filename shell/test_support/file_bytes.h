#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tessmora::test_support {

// What a file holds, byte for byte, as bytes or as characters; nothing when it cannot be read.
template <class Container = std::vector<std::uint8_t>>
Container fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tessmora::test_support
