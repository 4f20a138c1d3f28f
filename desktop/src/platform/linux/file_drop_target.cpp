/*
 * Turns GTK's drag signals on a view into enter, over, drop and leave reports with positions in
 * physical pixels. on_motion and on_drop request the drag's data, and on_data receives the paths,
 * telling the two cases apart by dropping_. GTK sends drag-leave just before drag-drop, so
 * on_leave merely queues its report, and a following drop or motion cancels it. The handlers hold
 * this object as a raw pointer, so the destructor must disconnect them and remove a queued report.
 */
#include "file_drop_target.h"

#include "glib_handles.h"

#include <algorithm>

namespace quillarby::desktop::linux_host {
namespace {

std::vector<std::string> dropped_paths(GtkSelectionData* data) {
    std::vector<std::string> paths;
    const GTextList uris(gtk_selection_data_get_uris(data));
    if (!uris) {
        return paths;
    }
    for (gchar** uri = uris.get(); *uri != nullptr; ++uri) {
        // An entry that is not a local file URI gives null and is left out, so the list can be
        // shorter than what was dropped, or empty.
        if (const GText path(g_filename_from_uri(*uri, nullptr, nullptr)); path) {
            paths.emplace_back(path.get());
        }
    }
    return paths;
}

} // namespace

// Holds a reference to the view so that the destructor can still disconnect from it.
FileDropTarget::FileDropTarget(GtkWidget* view, Report report)
    : view_(GTK_WIDGET(g_object_ref(view))), report_(std::move(report)),
      uri_list_(gdk_atom_intern_static_string("text/uri-list")) {
    g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this);
}

FileDropTarget::~FileDropTarget() {
    cancel_pending_leave();
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
}

PhysicalPosition FileDropTarget::physical(gint x, gint y) const {
    // GTK reports logical coordinates: at scale factor 2 the point (100, 50) becomes (200, 100).
    const int factor = std::max(1, gtk_widget_get_scale_factor(view_));
    return PhysicalPosition{x * factor, y * factor};
}

bool FileDropTarget::carries_files(GdkDragContext* context) const {
    for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
         target = target->next) {
        // Atoms are interned, so equal names compare as equal pointers.
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list_) {
            return true;
        }
    }
    return false;
}

void FileDropTarget::cancel_pending_leave() {
    if (pending_leave_ != 0) {
        g_source_remove(pending_leave_);
        pending_leave_ = 0;
    }
}

gboolean FileDropTarget::on_motion(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                   guint time, gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    if (!target->carries_files(context)) {
        // FALSE leaves drags without files to the view's other handlers.
        return FALSE;
    }
    target->cancel_pending_leave();
    target->last_position_ = target->physical(x, y);
    if (!target->inside_) {
        // The enter carries the paths: they come with the drag's data.
        target->inside_ = true;
        // The paths are requested once per entry; later motions report over with an empty list.
        gtk_drag_get_data(view, context, target->uri_list_, time);
    } else {
        target->report_({FileDropKind::over, {}, target->last_position_});
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

gboolean FileDropTarget::on_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                 guint time, gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    if (!target->carries_files(context)) {
        return FALSE;
    }
    target->cancel_pending_leave();
    // Must be set before the data is requested, or on_data would report the drop as an enter.
    target->dropping_ = true;
    target->last_position_ = target->physical(x, y);
    gtk_drag_get_data(view, context, target->uri_list_, time);
    return TRUE;
}

void FileDropTarget::on_data(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                             GtkSelectionData* data, guint, guint time, gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    // Data that neither handler here asked for is left to the view.
    if (!target->inside_ && !target->dropping_) {
        return;
    }
    // WebKit never sees the files: no navigation to a dropped file.
    g_signal_stop_emission_by_name(view, "drag-data-received");
    const auto position = target->physical(x, y);
    if (target->dropping_) {
        // Both flags are cleared before the report, so the next drag begins with an enter.
        target->dropping_ = false;
        target->inside_ = false;
        target->report_({FileDropKind::drop, dropped_paths(data), position});
        // Reports success to the drag source; FALSE tells it not to delete the originals.
        gtk_drag_finish(context, TRUE, FALSE, time);
        return;
    }
    target->report_({FileDropKind::enter, dropped_paths(data), position});
}

void FileDropTarget::on_leave(GtkWidget*, GdkDragContext*, guint, gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    // Ignores a leave without a preceding enter, and a second one while a report is queued.
    if (!target->inside_ || target->pending_leave_ != 0) {
        return;
    }
    target->pending_leave_ = g_idle_add(report_leave, target);
}

gboolean FileDropTarget::report_leave(gpointer self) {
    auto* target = static_cast<FileDropTarget*>(self);
    // Returning G_SOURCE_REMOVE destroys this source, so the id is cleared first to keep
    // cancel_pending_leave from removing it again.
    target->pending_leave_ = 0;
    // A drop is waiting for its data; on_data ends the drag instead, and no leave is reported.
    if (target->dropping_) {
        return G_SOURCE_REMOVE;
    }
    target->inside_ = false;
    target->report_({FileDropKind::leave, {}, {}});
    return G_SOURCE_REMOVE;
}

} // namespace quillarby::desktop::linux_host
