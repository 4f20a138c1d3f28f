#pragma once
// Files dragged out of a window with GTK's drag and drop: the calling window is the drag source
// and offers the files as "text/uri-list" with the copy action only, under the page's picture.
// The drag has been dropped when the receiving program accepted the drop (a drop onto the
// program's own window counts too: its page sees the files as a file drop); anything else
// (Escape, a drop where nothing takes files) is cancelled. One drag at a time.

#include "drag_out.h"
#include "window_set.h"

#include <gtk/gtk.h>
#include <memory>

namespace quillarby::desktop::linux_host {

class GtkDragOut final : public DragOutSource {
public:
    explicit GtkDragOut(WindowSet& windows);
    ~GtkDragOut() override;
    GtkDragOut(const GtkDragOut&) = delete;
    GtkDragOut& operator=(const GtkDragOut&) = delete;

    void start_drag(std::string_view label, DragOutRequest request, Done done) override;

private:
    struct Drag;
    struct Answer;
    static void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                            gpointer self);
    static gboolean on_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer self);
    static void on_end(GtkWidget*, GdkDragContext* context, gpointer self);
    /// Ends the running drag with `result` and answers its caller.
    void finish(DragOutResult result);

    WindowSet& windows_;
    std::unique_ptr<Drag> current_;
};

} // namespace quillarby::desktop::linux_host
