// A window of another program that takes dropped files, for the drag-out test: it accepts
// "text/uri-list" with the copy action and writes the dropped URIs, one a line, to the file
// named by its first argument (written whole, then renamed into place).
// Usage: quillarby_drop_window RESULT_FILE X Y

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtk/gtk.h>
#include <string>

namespace {

void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
             gpointer result_path) {
    const std::string path = static_cast<const char*>(result_path);
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        gchar** uris = gtk_selection_data_get_uris(data);
        for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
            out << *uri << '\n';
        }
        g_strfreev(uris);
    }
    std::rename(partial.c_str(), path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RESULT_FILE X Y\n", argv[0]);
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Quillarby Drop Target");
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 300);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
    GtkTargetEntry files{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, &files, 1, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(on_data), argv[1]);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
