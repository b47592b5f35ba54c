#pragma once
// Owning handles for GLib's objects and allocations: each frees what it holds when it
// leaves scope. The framework and the shared sign-in keyring code both use them.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace korvi {

// Owns one reference to a GObject. Use only on the main thread for GTK and WebKit objects.
template <class T>
class GObjectPtr {
  public:
    GObjectPtr() = default;
    // Takes over a reference the caller already owns (a "transfer full" result).
    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
    // Takes a new reference to an object the caller only borrows.
    static GObjectPtr ref(T* object) {
        if (object) g_object_ref(object);
        return GObjectPtr(object);
    }
    // A floating reference (a fresh widget or user script) becomes ours.
    static GObjectPtr sink(T* object) {
        if (object) g_object_ref_sink(object);
        return GObjectPtr(object);
    }

    GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
        if (object_) g_object_ref(object_);
    }
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectPtr() { reset(); }

    void reset() {
        if (auto* object = std::exchange(object_, nullptr)) g_object_unref(object);
    }
    // Gives up ownership without releasing the reference.
    T* release() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    explicit GObjectPtr(T* object) : object_(object) {}
    T* object_ = nullptr;
};

// Owns a GError; out() is the slot a GLib call reports its error through.
class GErrorPtr {
  public:
    GErrorPtr() = default;
    // Takes over an error the caller already owns.
    static GErrorPtr adopt(GError* error) {
        GErrorPtr owned;
        owned.error_ = error;
        return owned;
    }
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
    GErrorPtr(GErrorPtr&& other) noexcept : error_(std::exchange(other.error_, nullptr)) {}
    GErrorPtr& operator=(GErrorPtr&& other) noexcept {
        std::swap(error_, other.error_);
        return *this;
    }
    ~GErrorPtr() {
        if (error_) g_error_free(error_);
    }
    GError** out() { return &error_; }
    GError* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    const char* message() const { return error_ ? error_->message : ""; }

  private:
    GError* error_ = nullptr;
};

namespace glib_detail {
struct Free {
    void operator()(void* memory) const { g_free(memory); }
};
struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
struct MainContextUnref {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
}  // namespace glib_detail

// Memory GLib hands over to be released with g_free (a string, a path).
using GCharPtr = std::unique_ptr<char, glib_detail::Free>;
using GBytesPtr = std::unique_ptr<GBytes, glib_detail::BytesUnref>;
using GHashTablePtr = std::unique_ptr<GHashTable, glib_detail::HashTableUnref>;
// A list that owns one reference to each of its objects.
using GObjectListPtr = std::unique_ptr<GList, glib_detail::ObjectListFree>;
using GMainContextPtr = std::unique_ptr<GMainContext, glib_detail::MainContextUnref>;

}  // namespace korvi
