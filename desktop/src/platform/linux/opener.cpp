/*
 * Hands addresses to the desktop's default handler and shows files in a file manager. Revealing
 * first asks the file manager over D-Bus; if that fails, it opens the containing folder through
 * the same path as any address.
 */
#include "opener.h"

#include "glib_handles.h"

#include <gio/gio.h>

namespace quillarby::desktop::linux_host {
namespace {

struct GVariantDeleter {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};

// The desktop's file manager interface selects the item in its folder.
bool show_in_file_manager(const std::string& file_uri) {
    const auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        return false;
    }
    // The "^as" format reads a null-terminated array, so the closing nullptr is required.
    const gchar* uris[] = {file_uri.c_str(), nullptr};
    // NO_AUTO_START means that a file manager that isn't running is not launched, and the wait
    // ends after 2000 ms; either way the caller falls back.
    const std::unique_ptr<GVariant, GVariantDeleter> result(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr));
    return result != nullptr;
}

} // namespace

Result<> GioOpener::open_url(const std::string& url) {
    GErrorOut error;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) {
        return failure("Unable to open " + url + ": " + error.message());
    }
    return {};
}

Result<> GioOpener::reveal_item(const std::string& path) {
    const auto file = adopt(g_file_new_for_path(path.c_str()));
    const GText uri(g_file_get_uri(file.get()));
    const std::string file_uri = uri.get();
    if (show_in_file_manager(file_uri)) {
        return {};
    }
    const auto parent = adopt(g_file_get_parent(file.get()));
    // Only a path without a parent, such as "/", gets here, and it is opened itself.
    if (!parent) {
        return open_url(file_uri);
    }
    const GText folder_uri(g_file_get_uri(parent.get()));
    return open_url(folder_uri.get());
}

} // namespace quillarby::desktop::linux_host
