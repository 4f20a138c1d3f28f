/*
 * Lays eight invisible handles over a window's content, so that the window can be resized from its
 * edges and corners. Each handle widget carries a pointer to its table entry, which the callbacks
 * read for the cursor and the drag direction. Pressing one passes the drag to the window manager,
 * and a window state callback hides the handles while the window is maximized or full screen.
 */
#include "resize_edges.h"

#include "glib_handles.h"

#include <array>

namespace quillarby::desktop::linux_host {
namespace {

// The alignments place the handle: FILL stretches it along a side, START and END pin it to one.
struct Handle {
    GdkWindowEdge edge;
    const char* cursor;
    GtkAlign horizontal;
    GtkAlign vertical;
};

// Edges first, corners last: the overlay stacks later handles on top.
constexpr std::array<Handle, 8> kHandles{{
    {GDK_WINDOW_EDGE_NORTH, "n-resize", GTK_ALIGN_FILL, GTK_ALIGN_START},
    {GDK_WINDOW_EDGE_SOUTH, "s-resize", GTK_ALIGN_FILL, GTK_ALIGN_END},
    {GDK_WINDOW_EDGE_WEST, "w-resize", GTK_ALIGN_START, GTK_ALIGN_FILL},
    {GDK_WINDOW_EDGE_EAST, "e-resize", GTK_ALIGN_END, GTK_ALIGN_FILL},
    {GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize", GTK_ALIGN_START, GTK_ALIGN_START},
    {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize", GTK_ALIGN_END, GTK_ALIGN_START},
    {GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize", GTK_ALIGN_START, GTK_ALIGN_END},
    {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize", GTK_ALIGN_END, GTK_ALIGN_END},
}};

// Corners are pinned on both axes, while an edge fills one.
bool is_corner(const Handle& handle) {
    return handle.horizontal != GTK_ALIGN_FILL && handle.vertical != GTK_ALIGN_FILL;
}

// Only for widgets from make_handle; on others the data is null and must not be dereferenced.
const Handle& handle_of(GtkWidget* widget) {
    return *static_cast<const Handle*>(g_object_get_data(G_OBJECT(widget), "quillarby-handle"));
}

void on_handle_realized(GtkWidget* widget, gpointer) {
    GdkWindow* surface = gtk_widget_get_window(widget);
    const auto cursor =
        adopt(gdk_cursor_new_from_name(gdk_window_get_display(surface), handle_of(widget).cursor));
    gdk_window_set_cursor(surface, cursor.get());
}

gboolean on_handle_pressed(GtkWidget* widget, GdkEventButton* event, gpointer window) {
    // GTK also sends double and triple click events; only the plain primary press starts a drag.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        return FALSE;
    }
    // The drag needs root (screen) coordinates, not those relative to the handle.
    gtk_window_begin_resize_drag(GTK_WINDOW(window), handle_of(widget).edge,
                                 static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                                 static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

// A maximized or full-screen window has no border to drag.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer overlay) {
    const bool spread =
        (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
    const GListHandle children(gtk_container_get_children(GTK_CONTAINER(overlay)));
    for (GList* child = children.get(); child != nullptr; child = child->next) {
        auto* widget = GTK_WIDGET(child->data);
        // The overlay's children include the page content, which has no such data and must stay
        // visible.
        if (g_object_get_data(G_OBJECT(widget), "quillarby-handle") != nullptr) {
            gtk_widget_set_visible(widget, !spread);
        }
    }
    // Lets other handlers of the event run too.
    return FALSE;
}

GtkWidget* make_handle(const Handle& handle, GtkWindow* window) {
    GtkWidget* box = gtk_event_box_new();
    // Input only: the handle catches the pointer and paints nothing.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    // Stores the address, not a copy, so the entry must outlive the widget; kHandles has static
    // storage.
    g_object_set_data(G_OBJECT(box), "quillarby-handle", const_cast<Handle*>(&handle));
    gtk_widget_set_halign(box, handle.horizontal);
    gtk_widget_set_valign(box, handle.vertical);
    const int across = is_corner(handle) ? kResizeCornerSize : kResizeEdgeWidth;
    // -1 sets no minimum on the filled axis. The north edge asks for (-1, kResizeEdgeWidth), a
    // corner for kResizeCornerSize both ways.
    gtk_widget_set_size_request(box, handle.horizontal == GTK_ALIGN_FILL ? -1 : across,
                                handle.vertical == GTK_ALIGN_FILL ? -1 : across);
    gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
    // The widget has its GdkWindow, on which the cursor is set, only once the default realize
    // handler has run.
    g_signal_connect_after(box, "realize", G_CALLBACK(on_handle_realized), nullptr);
    g_signal_connect(box, "button-press-event", G_CALLBACK(on_handle_pressed), window);
    gtk_widget_show(box);
    return box;
}

} // namespace

void add_with_resize_edges(GtkWindow* window, GtkWidget* content) {
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), content);
    // Must stay a reference: make_handle keeps the entry's address, and a loop copy would leave it
    // dangling.
    for (const auto& handle : kHandles) {
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), make_handle(handle, window));
    }
    // Ties the connection to the overlay's lifetime, so the callback can't run with a destroyed
    // overlay.
    g_signal_connect_object(window, "window-state-event", G_CALLBACK(on_window_state), overlay,
                            G_CONNECT_DEFAULT);
    // Shows the overlay only; the content's own visibility is left to the caller.
    gtk_widget_show(overlay);
    gtk_container_add(GTK_CONTAINER(window), overlay);
}

} // namespace quillarby::desktop::linux_host
