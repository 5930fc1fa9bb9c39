#pragma once
// Owning handles for GLib/GMime objects, so every early return and exception releases them.
#include <glib-object.h>
#include <glib.h>
#include <memory>

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using GObjPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// Takes an extra reference, for objects a container keeps owning.
template <typename T>
GObjPtr<T> retained(T* p) {
    if (p)
        g_object_ref(p);
    return GObjPtr<T>(p);
}
