#include "services/body_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "services/command.h"

namespace tessmora::services {
namespace {

// The flags of the mapping that holds `address`, from /proc/self/smaps ("hg" marks huge-page advice).
std::string mappingFlagsAt(const void* address) {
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
        } else if (inside && line.starts_with("VmFlags:")) {
            return line;
        }
    }
    return {};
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

TEST(BodyAllocator, SmallBodiesComeFromTheOrdinaryHeap) {
    const Bytes arguments{'{', '}'};
    EXPECT_EQ(mappingFlagsAt(arguments.data()).find(" hg"), std::string::npos);
}

}  // namespace
}  // namespace tessmora::services
