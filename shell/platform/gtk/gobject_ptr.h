#pragma once

#include <glib-object.h>

#include <memory>

namespace tessmora::platform::gtk {

template <class T>
struct GObjectDeleter {
    void operator()(T* object) const {
        if (object) g_object_unref(object);
    }
};

// Owns one reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Takes a new reference, for objects handed in by a signal or callback that we keep beyond it.
template <class T>
GObjectPtr<T> retain(T* object) {
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

}  // namespace tessmora::platform::gtk
