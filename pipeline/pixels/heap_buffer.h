// A buffer from the C allocator, freed with its owner. The module runs with exceptions off, where a failed `new`
// would abort the worker; the allocator answers null instead, and the caller can give the page an answer it
// understands. Aligned for 128-bit vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tessmora::pixels {

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

template <class T>
class HeapBuffer {
  public:
    // False when the size overflows or memory runs out; the earlier contents are freed either way.
    bool allocate(size_t count) {
        memory_.reset();
        size_ = 0;
        if (count > (SIZE_MAX - kAlignment) / sizeof(T)) return false;
        const size_t bytes = (count * sizeof(T) + kAlignment) / kAlignment * kAlignment;
        memory_.reset(static_cast<T*>(std::aligned_alloc(kAlignment, bytes)));
        if (!memory_) return false;
        size_ = count;
        return true;
    }
    void release() {
        memory_.reset();
        size_ = 0;
    }
    // Gives back what lies beyond the first `count` elements (a stream compressed into room for the worst case);
    // the memory may move, and is no longer aligned.
    void shrink(size_t count) {
        if (count >= size_) return;
        if (void* smaller = std::realloc(memory_.get(), count == 0 ? 1 : count * sizeof(T))) {
            memory_.release();
            memory_.reset(static_cast<T*>(smaller));
            size_ = count;
        }
    }
    T* get() const { return memory_.get(); }
    size_t size() const { return size_; }
    T& operator[](size_t i) const { return memory_.get()[i]; }

  private:
    static constexpr size_t kAlignment = alignof(T) > 16 ? alignof(T) : 16;
    std::unique_ptr<T, FreeDeleter> memory_;
    size_t size_ = 0;
};

// Bytes written into a buffer that may be larger than they are.
struct WrittenBytes {
    HeapBuffer<uint8_t> buffer;
    size_t size = 0;
};

}  // namespace tessmora::pixels
