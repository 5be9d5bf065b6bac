#include "services/body_allocator.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace tessmora::services {
namespace {

// The size of a huge page on x86-64 and most 64-bit ARM systems; elsewhere the advice simply finds fewer pages.
constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

bool isLarge(std::size_t bytes) { return bytes >= hugePageBytes; }

}  // namespace

void* allocateBodyMemory(std::size_t bytes) {
    if (!isLarge(bytes)) return ::operator new(bytes);
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t rounded = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    if (rounded < bytes) throw std::bad_alloc();
    void* memory = std::aligned_alloc(hugePageBytes, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    // Only advice: where huge pages are off or run out, the memory works the same with small pages.
    ::madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

void releaseBodyMemory(void* memory, std::size_t bytes) noexcept {
    if (isLarge(bytes)) {
        std::free(memory);
    } else {
        ::operator delete(memory);
    }
}

}  // namespace tessmora::services
