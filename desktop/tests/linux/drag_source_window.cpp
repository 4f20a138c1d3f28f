// Another program's window that files can be dragged from, for the file drop test: the whole
// window is a drag source offering "text/uri-list" (copy) with the paths given as arguments.
// Usage: quillarby_drag_source_window X Y PATH...

#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace {

struct Offered {
    std::vector<std::string> uris;
};

void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                 gpointer offered) {
    const auto& uris = static_cast<Offered*>(offered)->uris;
    std::vector<gchar*> list;
    for (const auto& uri : uris) {
        list.push_back(const_cast<gchar*>(uri.c_str()));
    }
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s X Y PATH...\n", argv[0]);
        return 2;
    }
    Offered offered;
    for (int i = 3; i < argc; ++i) {
        gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
        if (uri == nullptr) {
            std::fprintf(stderr, "not an absolute path: %s\n", argv[i]);
            return 2;
        }
        offered.uris.emplace_back(uri);
        g_free(uri);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Quillarby Drag Source");
    gtk_window_set_default_size(GTK_WINDOW(window), 240, 240);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry files{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &files, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(on_data_get), &offered);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
