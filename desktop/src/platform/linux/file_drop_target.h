#pragma once
// Files dragged from other programs onto a web view: GTK's drag-and-drop signals of the view,
// taken before WebKit's own handling (so the page never navigates to a dropped file), reported
// as the drag's steps with the files' paths and the pointer in physical pixels.

#include "file_drop.h"

#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace quillarby::desktop::linux_host {

class FileDropTarget {
public:
    using Report = std::function<void(const FileDropEvent&)>;

    /// Watches drags over `view` (holding a reference of it) until destroyed; `report` runs on
    /// the main thread.
    FileDropTarget(GtkWidget* view, Report report);
    ~FileDropTarget();
    FileDropTarget(const FileDropTarget&) = delete;
    FileDropTarget& operator=(const FileDropTarget&) = delete;

private:
    static gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                              gpointer self);
    static gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                            gpointer self);
    static void on_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                        guint info, guint time, gpointer self);
    static void on_leave(GtkWidget*, GdkDragContext* context, guint time, gpointer self);
    static gboolean report_leave(gpointer self);
    PhysicalPosition physical(gint x, gint y) const;
    bool carries_files(GdkDragContext* context) const;
    void cancel_pending_leave();

    GtkWidget* view_;
    Report report_;
    GdkAtom uri_list_;
    /// A drag of files is over the view (its enter has been asked for or reported).
    bool inside_ = false;
    /// The drag has been dropped; its data is on the way.
    bool dropping_ = false;
    PhysicalPosition last_position_;
    /// GTK reports "leave" just before "drop": the leave is reported on the next idle turn
    /// unless a drop comes first.
    guint pending_leave_ = 0;
};

} // namespace quillarby::desktop::linux_host
