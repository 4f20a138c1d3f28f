/*
 * Runs one drag of files at a time. start_drag turns the paths into URIs, keeps them with the
 * caller's callback in current_, connects to the window's drag signals and begins the GTK drag.
 * While it runs, on_data_get serves the URIs and on_failed marks a failure, which on_end reads to
 * choose the result for finish. Errors found in start_drag are answered at once, whereas finish
 * answers from an idle callback.
 */
#include "gtk_drag_out.h"

#include "glib_handles.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace quillarby::desktop::linux_host {
namespace {

constexpr std::string_view kBase64Marker = ";base64,";

struct GtkTargetListDeleter {
    void operator()(GtkTargetList* list) const { gtk_target_list_unref(list); }
};

// The page's picture (base64, or a data URL holding base64); nothing when it does not decode.
GObjectRef<GdkPixbuf> drag_picture(const std::string& image) {
    if (image.empty()) {
        return nullptr;
    }
    std::string encoded = image;
    if (encoded.starts_with("data:")) {
        // For "data:image/png;base64,AAAA" only "AAAA" is kept; a data URL without the marker
        // gives no picture.
        const auto marker = encoded.find(kBase64Marker);
        if (marker == std::string::npos) {
            return nullptr;
        }
        encoded = encoded.substr(marker + kBase64Marker.size());
    }
    gsize size = 0;
    const GText bytes(reinterpret_cast<gchar*>(g_base64_decode(encoded.c_str(), &size)));
    if (!bytes || size == 0) {
        return nullptr;
    }
    const auto loader = adopt(gdk_pixbuf_loader_new());
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.get()), size,
                                nullptr) != FALSE;
    // Closed even after a failed write, because GdkPixbuf warns about a loader that is finalized
    // while still open.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != FALSE;
    GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || picture == nullptr) {
        return nullptr;
    }
    // The loader owns the picture it returns, so a reference of our own is needed to keep it once
    // the loader goes.
    return GObjectRef<GdkPixbuf>(GDK_PIXBUF(g_object_ref(picture)));
}

GdkDevice* pointer_of(GtkWidget* widget) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

bool primary_button_down(GtkWidget* widget) {
    GdkDevice* pointer = pointer_of(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (pointer == nullptr || window == nullptr) {
        return false;
    }
    GdkModifierType state{};
    gdk_window_get_device_position(window, pointer, nullptr, nullptr, &state);
    return (state & GDK_BUTTON1_MASK) != 0;
}

// The drag took the pointer away from the web view while its button was down, so the view never
// saw the release: it is given one, or its page would take the next press for a move.
void release_primary_button(GtkWidget* view) {
    GdkWindow* window = gtk_widget_get_window(view);
    GdkDevice* pointer = pointer_of(view);
    if (window == nullptr || pointer == nullptr) {
        return;
    }
    double x = 0;
    double y = 0;
    int root_x = 0;
    int root_y = 0;
    gdk_window_get_device_position_double(window, pointer, &x, &y, nullptr);
    gdk_device_get_position(pointer, nullptr, &root_x, &root_y);
    GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
    // gdk_event_free drops the event's reference to its window, so the event is given one of its
    // own.
    release->button.window = GDK_WINDOW(g_object_ref(window));
    release->button.send_event = TRUE;
    release->button.time = GDK_CURRENT_TIME;
    release->button.x = x;
    release->button.y = y;
    release->button.x_root = root_x;
    release->button.y_root = root_y;
    release->button.button = 1;
    gdk_event_set_device(release, pointer);
    gtk_widget_event(view, release);
    gdk_event_free(release);
}

PhysicalPosition pointer_on_screen(GtkWidget* widget) {
    GdkDevice* pointer = pointer_of(widget);
    int x = 0;
    int y = 0;
    if (pointer != nullptr) {
        gdk_device_get_position(pointer, nullptr, &x, &y);
    }
    // GDK's position is in logical units: 300,200 at factor 2 becomes 600,400. Without a pointer
    // the answer is 0,0.
    const int factor = std::max(1, gtk_widget_get_scale_factor(widget));
    return PhysicalPosition{x * factor, y * factor};
}

} // namespace

// Carries the callback and the result from finish to the idle callback, which therefore does not
// need the GtkDragOut to exist still.
struct GtkDragOut::Answer {
    Done done;
    DragOutEnd end;
};

// All that a running drag needs. Its presence in current_ is also what marks a drag as running.
struct GtkDragOut::Drag {
    GObjectRef<GtkWidget> source;
    /// The web view whose press started the drag, when its button was down.
    GObjectRef<GtkWidget> pressed_view;
    /// The files' URIs, null-terminated.
    std::vector<GText> uris;
    // Borrows the texts that uris owns. Moving a GText does not move its text, so these pointers
    // stay valid while uris grows.
    std::vector<gchar*> uri_list;
    Done done;
    bool failed = false;
};

GtkDragOut::GtkDragOut(WindowSet& windows) : windows_(windows) {}

GtkDragOut::~GtkDragOut() {
    if (current_) {
        // The window can outlive this object, and its handlers hold a bare pointer to it.
        g_signal_handlers_disconnect_by_data(current_->source.get(), this);
    }
}

void GtkDragOut::start_drag(std::string_view label, DragOutRequest request, Done done) {
    if (current_) {
        done(failure("A drag of files is already running"));
        return;
    }
    GtkWebWindow* window = windows_.find(label);
    if (window == nullptr) {
        done(failure("The window " + std::string(label) + " no longer exists"));
        return;
    }
    auto drag = std::make_unique<Drag>();
    for (const auto& path : request.paths) {
        GErrorOut error;
        GText uri(g_filename_to_uri(path.c_str(), nullptr, error.out()));
        if (!uri) {
            // The callback is moved into the drag only after the last path has been converted, so
            // it can still be called here, and no signal has been connected yet.
            done(failure("Unable to drag " + path + ": " + error.message()));
            return;
        }
        drag->uri_list.push_back(uri.get());
        drag->uris.push_back(std::move(uri));
    }
    drag->uri_list.push_back(nullptr);
    drag->done = std::move(done);

    GtkWidget* source = GTK_WIDGET(window->gtk_window());
    drag->source = GObjectRef<GtkWidget>(GTK_WIDGET(g_object_ref(source)));
    GtkWidget* view = GTK_WIDGET(window->web_view());
    // Read before the drag begins, since the drag takes over the pointer.
    if (primary_button_down(view)) {
        drag->pressed_view = GObjectRef<GtkWidget>(GTK_WIDGET(g_object_ref(view)));
    }
    g_signal_connect(source, "drag-data-get", G_CALLBACK(on_data_get), this);
    g_signal_connect(source, "drag-failed", G_CALLBACK(on_failed), this);
    g_signal_connect(source, "drag-end", G_CALLBACK(on_end), this);
    // In place before GTK is called, so that a handler run from within the call finds the drag.
    current_ = std::move(drag);

    const std::unique_ptr<GtkTargetList, GtkTargetListDeleter> targets(
        gtk_target_list_new(nullptr, 0));
    gtk_target_list_add_uri_targets(targets.get(), 0);
    GdkEvent* trigger = gtk_get_current_event();
    // Button 1 is the one that holds the drag; -1, -1 lets GTK take the start point from the event
    // or the pointer.
    GdkDragContext* context =
        gtk_drag_begin_with_coordinates(source, targets.get(), GDK_ACTION_COPY, 1, trigger, -1, -1);
    // gtk_get_current_event gives a copy that the caller frees, or null when no event is being
    // handled.
    if (trigger != nullptr) {
        gdk_event_free(trigger);
    }
    if (context == nullptr) {
        g_signal_handlers_disconnect_by_data(source, this);
        // Emptying current_ before the answer lets the callback start another drag.
        auto ended = std::move(current_);
        ended->done(failure("Unable to start the drag: the pointer is not available"));
        return;
    }
    if (const auto picture = drag_picture(request.image)) {
        // The hot spot is the middle of the picture: a 64x48 picture hangs from the pointer at
        // 32,24.
        gtk_drag_set_icon_pixbuf(context, picture.get(), gdk_pixbuf_get_width(picture.get()) / 2,
                                 gdk_pixbuf_get_height(picture.get()) / 2);
    }
}

void GtkDragOut::on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                             gpointer self) {
    auto* drag_out = static_cast<GtkDragOut*>(self);
    if (drag_out->current_) {
        // The receiver may ask for the data more than once, so the list stays with the drag until
        // it ends.
        gtk_selection_data_set_uris(data, drag_out->current_->uri_list.data());
    }
}

gboolean GtkDragOut::on_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer self) {
    auto* drag_out = static_cast<GtkDragOut*>(self);
    if (drag_out->current_) {
        drag_out->current_->failed = true;
    }
    // GTK's own animation of the picture going back.
    return FALSE;
}

void GtkDragOut::on_end(GtkWidget*, GdkDragContext* context, gpointer self) {
    auto* drag_out = static_cast<GtkDragOut*>(self);
    if (!drag_out->current_) {
        return;
    }
    // GTK emits drag-failed before drag-end, so the mark is already set here when the drag failed.
    const bool dropped = !drag_out->current_->failed && gdk_drag_drop_succeeded(context) != FALSE;
    drag_out->finish(dropped ? DragOutResult::dropped : DragOutResult::cancelled);
}

void GtkDragOut::finish(DragOutResult result) {
    // From here on a new drag may start; the local handle keeps the window and the view referenced
    // until this function returns.
    auto ended = std::move(current_);
    g_signal_handlers_disconnect_by_data(ended->source.get(), this);
    if (ended->pressed_view) {
        release_primary_button(ended->pressed_view.get());
    }
    // Answered on the next turn of the loop: GTK may still be inside the drop's handlers (a drop
    // on our own window ends the drag from within its data handler).
    auto* answer = new Answer{std::move(ended->done),
                              DragOutEnd{result, pointer_on_screen(ended->source.get())}};
    g_idle_add(
        [](gpointer data) -> gboolean {
            // Takes ownership first, so the answer is freed even when the callback throws.
            const std::unique_ptr<Answer> owned(static_cast<Answer*>(data));
            // Called from the loop: nothing may escape.
            try {
                owned->done(owned->end);
            } catch (const std::exception&) {
            }
            return G_SOURCE_REMOVE;
        },
        answer);
}

} // namespace quillarby::desktop::linux_host
