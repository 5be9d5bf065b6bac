#include "services/body_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "services/command.h"

namespace tessmora::services {
namespace {

// The line `field` of the mapping that holds `address`, from /proc/self/smaps.
std::string mappingLineAt(const void* address, std::string_view field) {
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= wanted && wanted < end;
        } else if (inside && line.starts_with(field)) {
            return line;
        }
    }
    return {};
}

// "hg" marks huge-page advice.
std::string mappingFlagsAt(const void* address) { return mappingLineAt(address, "VmFlags:"); }

std::size_t residentBytesAt(const void* address) {
    std::istringstream line(mappingLineAt(address, "Rss:"));
    std::string name;
    std::size_t kibibytes = 0;
    line >> name >> kibibytes;
    return kibibytes * 1024;
}

TEST(BodyAllocator, AdvisesHugePagesForALargeBodyAndKeepsItsBytes) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) {
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    }
    Bytes body(5 * 1024 * 1024 + 3);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(body.data()) % (2 * 1024 * 1024), 0u);
    EXPECT_NE(mappingFlagsAt(body.data()).find(" hg"), std::string::npos) << mappingFlagsAt(body.data());
    const Bytes copy = body;
    EXPECT_EQ(copy, body);
}

// A body's reader fills every byte, so sizing a body writes none of its memory: at most one huge page of it is
// resident (a sanitizer's allocator marks the start of each block), where zeroing it would make all of it resident.
TEST(BodyAllocator, SizingABodyWritesNoneOfItsMemory) {
    constexpr std::size_t bytes = 64 * 1024 * 1024;
    const Bytes body(bytes);
    EXPECT_EQ(body.size(), bytes);
    EXPECT_LE(residentBytesAt(body.data()), std::size_t{2 * 1024 * 1024}) << mappingLineAt(body.data(), "Rss:");
}

TEST(BodyAllocator, SmallBodiesComeFromTheOrdinaryHeap) {
    const Bytes arguments{'{', '}'};
    EXPECT_EQ(mappingFlagsAt(arguments.data()).find(" hg"), std::string::npos);
}

}  // namespace
}  // namespace tessmora::services
