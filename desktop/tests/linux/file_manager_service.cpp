// A file manager for the reveal test: owns org.freedesktop.FileManager1 on the session bus (the
// test's private one) and serves ShowItems, ShowFolders and ShowItemProperties by writing each
// call's URIs, one a line as "METHOD URI", to RESULT_FILE (written whole, then renamed into
// place). READY_FILE is written once the name is owned. Ends on SIGTERM or when the name is lost.
// Usage: quillarby_file_manager_service RESULT_FILE READY_FILE

#include <cstdio>
#include <fstream>
#include <gio/gio.h>
#include <glib-unix.h>
#include <string>

namespace {

constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";

struct Service {
    std::string result_path;
    std::string ready_path;
    std::string calls;
    GMainLoop* loop = nullptr;
    int status = 0;
};

void write_whole(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::rename(partial.c_str(), path.c_str());
}

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* service = static_cast<Service*>(data);
    GVariantIter* uris = nullptr;
    const gchar* startup_id = nullptr;
    g_variant_get(parameters, "(as&s)", &uris, &startup_id);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(uris, "&s", &uri)) {
        service->calls += std::string(method) + " " + uri + "\n";
    }
    g_variant_iter_free(uris);
    write_whole(service->result_path, service->calls);
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

const GDBusInterfaceVTable kVTable = {on_call, nullptr, nullptr, {}};

void on_bus(GDBusConnection* connection, const gchar*, gpointer data) {
    auto* service = static_cast<Service*>(data);
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, &error);
    if (node == nullptr || g_dbus_connection_register_object(
                               connection, "/org/freedesktop/FileManager1", node->interfaces[0],
                               &kVTable, service, nullptr, &error) == 0) {
        std::fprintf(stderr, "cannot serve the interface: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        service->status = 1;
        g_main_loop_quit(service->loop);
    }
    if (node != nullptr) {
        g_dbus_node_info_unref(node);
    }
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* service = static_cast<Service*>(data);
    write_whole(service->ready_path, "ready\n");
}

void on_name_lost(GDBusConnection*, const gchar* name, gpointer data) {
    auto* service = static_cast<Service*>(data);
    std::fprintf(stderr, "the name %s is not ours\n", name);
    service->status = 1;
    g_main_loop_quit(service->loop);
}

gboolean on_terminate(gpointer data) {
    g_main_loop_quit(static_cast<Service*>(data)->loop);
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RESULT_FILE READY_FILE\n", argv[0]);
        return 2;
    }
    Service service{argv[1], argv[2], {}, g_main_loop_new(nullptr, FALSE), 0};
    const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.FileManager1",
                                       G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_bus,
                                       on_name_acquired, on_name_lost, &service, nullptr);
    g_unix_signal_add(SIGTERM, on_terminate, &service);
    g_main_loop_run(service.loop);
    g_bus_unown_name(owner);
    g_main_loop_unref(service.loop);
    return service.status;
}
