#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace tessmora::services {

// Memory for request bodies, which may hold a whole archive of 160 MiB. A large block is aligned to 2 MiB and
// advised to the kernel as huge pages, so that reading a body into it takes a few hundred page faults instead of
// tens of thousands; those faults, not the copy, were most of the time the shell spent taking in a large body.
// Small blocks come from the ordinary allocator.
void* allocateBodyMemory(std::size_t bytes);
void releaseBodyMemory(void* memory, std::size_t bytes) noexcept;

template <typename T>
struct BodyAllocator {
    using value_type = T;

    BodyAllocator() = default;
    template <typename U>
    BodyAllocator(const BodyAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateBodyMemory(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { releaseBodyMemory(memory, count * sizeof(T)); }

    // A body sized without a value is left unset rather than zeroed, since its reader fills every byte: zeroing 160
    // MiB first would be a second pass over memory that the kernel has just zeroed.
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }

    template <typename U>
    bool operator==(const BodyAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tessmora::services
