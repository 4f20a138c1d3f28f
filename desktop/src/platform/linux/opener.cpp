#include "opener.h"

#include <gio/gio.h>

namespace quillarby::desktop::linux_host {
namespace {

MaybeError launch_uri(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string text = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return "Unable to open " + uri + ": " + text;
    }
    return std::nullopt;
}

// The desktop's file manager interface selects the item in its folder.
bool show_in_file_manager(const std::string& file_uri) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return false;
    }
    const gchar* uris[] = {file_uri.c_str(), nullptr};
    GVariant* result = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
    g_object_unref(bus);
    if (result == nullptr) {
        return false;
    }
    g_variant_unref(result);
    return true;
}

MaybeError reveal(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    const std::string file_uri = uri;
    g_free(uri);
    GFile* parent = g_file_get_parent(file);
    g_object_unref(file);
    if (show_in_file_manager(file_uri)) {
        if (parent != nullptr) {
            g_object_unref(parent);
        }
        return std::nullopt;
    }
    if (parent == nullptr) {
        return launch_uri(file_uri);
    }
    gchar* folder_uri = g_file_get_uri(parent);
    g_object_unref(parent);
    auto error = launch_uri(folder_uri);
    g_free(folder_uri);
    return error;
}

} // namespace

void register_opener(HostCore& core) {
    core.register_operation("opener:open_url", CommandMode::inline_call,
                            [](CommandRequest& request) {
                                if (auto error = launch_uri(request.args.text("url"))) {
                                    request.reply.fail(*error);
                                    return;
                                }
                                request.reply.succeed(nlohmann::json());
                            });
    core.register_operation("opener:reveal_item_in_dir", CommandMode::inline_call,
                            [](CommandRequest& request) {
                                for (const auto& path : request.args.text_list("paths")) {
                                    if (auto error = reveal(path)) {
                                        request.reply.fail(*error);
                                        return;
                                    }
                                }
                                request.reply.succeed(nlohmann::json());
                            });
}

} // namespace quillarby::desktop::linux_host
