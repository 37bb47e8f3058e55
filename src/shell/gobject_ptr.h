#pragma once
// An owned reference to a GObject, or to one of the few boxed types the shell keeps that count
// their references themselves: the reference is given back when its owner goes. A copy takes a
// reference of its own.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

namespace kestrune::shell {

// How a type takes and gives back a reference: GObjects by default.
template <class T>
struct GRefCount {
    static void ref(T* p) { g_object_ref(p); }
    static void unref(T* p) { g_object_unref(p); }
};

template <auto Ref, auto Unref>
struct BoxedRefCount {
    template <class T>
    static void ref(T* p) {
        Ref(p);
    }
    template <class T>
    static void unref(T* p) {
        Unref(p);
    }
};

template <>
struct GRefCount<GBytes> : BoxedRefCount<g_bytes_ref, g_bytes_unref> {};
template <>
struct GRefCount<WebKitScriptMessageReply>
    : BoxedRefCount<webkit_script_message_reply_ref, webkit_script_message_reply_unref> {};
template <>
struct GRefCount<WebKitUserScript> : BoxedRefCount<webkit_user_script_ref, webkit_user_script_unref> {};
template <>
struct GRefCount<WebKitApplicationInfo> : BoxedRefCount<webkit_application_info_ref, webkit_application_info_unref> {};

template <class T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    // Adopts the reference the caller holds: what a `*_new` or a `*_ref` gave it; null is none.
    explicit GObjectPtr(T* owned) noexcept : p_(owned) {}
    // Takes a reference of its own to an object the caller only borrows.
    [[nodiscard]] static GObjectPtr ref(T* borrowed) {
        if (borrowed) GRefCount<T>::ref(borrowed);
        return GObjectPtr(borrowed);
    }

    GObjectPtr(const GObjectPtr& other) : p_(other.p_) {
        if (p_) GRefCount<T>::ref(p_);
    }
    GObjectPtr(GObjectPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~GObjectPtr() { reset(); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) GRefCount<T>::unref(p);
    }
    [[nodiscard]] T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace kestrune::shell
