#pragma once
#include <glib-object.h>

#include <utility>

namespace korvi::fw {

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

// Frees a GError when it leaves scope.
class GErrorPtr {
  public:
    GErrorPtr() = default;
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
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

}  // namespace korvi::fw
