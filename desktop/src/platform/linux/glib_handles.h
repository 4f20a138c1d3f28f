#pragma once
// Owning handles of GLib, GObject and GTK values: each frees its value the one right way when it
// goes, so no path forgets a g_free or an unref.

#include <glib-object.h>
#include <memory>

namespace quillarby::desktop::linux_host {

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};
struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GStrvDeleter {
    void operator()(gchar** list) const { g_strfreev(list); }
};
struct GBytesDeleter {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GListDeleter {
    void operator()(GList* list) const { g_list_free(list); }
};
struct GTextSListDeleter {
    void operator()(GSList* list) const { g_slist_free_full(list, g_free); }
};

/// A text that GLib allocated (g_free).
using GText = std::unique_ptr<gchar, GFreeDeleter>;
/// A reference to a GObject (g_object_unref).
template <typename T> using GObjectRef = std::unique_ptr<T, GObjectDeleter>;
/// An error reported by GLib (g_error_free).
using GErrorHandle = std::unique_ptr<GError, GErrorDeleter>;
/// A null-terminated list of texts (g_strfreev).
using GTextList = std::unique_ptr<gchar*, GStrvDeleter>;
/// A reference to bytes (g_bytes_unref).
using GBytesRef = std::unique_ptr<GBytes, GBytesDeleter>;
/// A list whose items are owned elsewhere (g_list_free).
using GListHandle = std::unique_ptr<GList, GListDeleter>;
/// A list of texts GLib allocated (g_slist_free_full with g_free).
using GTextSList = std::unique_ptr<GSList, GTextSListDeleter>;

/// Takes over a reference the caller owns already (a "transfer full" result).
template <typename T> GObjectRef<T> adopt(T* object) {
    return GObjectRef<T>(object);
}

/// Receives a GError through its address (`GErrorOut error; call(..., error.out())`).
class GErrorOut {
public:
    GErrorOut() = default;
    GErrorOut(const GErrorOut&) = delete;
    GErrorOut& operator=(const GErrorOut&) = delete;
    ~GErrorOut() { g_clear_error(&error_); }
    GError** out() { return &error_; }
    /// The message, or `fallback` when no error was set.
    const char* message(const char* fallback = "unknown error") const {
        return error_ != nullptr ? error_->message : fallback;
    }

private:
    GError* error_ = nullptr;
};

} // namespace quillarby::desktop::linux_host
