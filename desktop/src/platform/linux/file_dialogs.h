#pragma once
// The file dialogs on Linux: GTK's native file chooser (the portal's where one runs).

#include "platform.h"
#include "window_set.h"

namespace quillarby::desktop::linux_host {

class GtkFileDialogs final : public FileDialogs {
public:
    explicit GtkFileDialogs(WindowSet& windows) : windows_(windows) {}
    void show_file_dialog(std::string_view parent_label, const FileDialogRequest& request,
                          Done done) override;

private:
    WindowSet& windows_;
};

} // namespace quillarby::desktop::linux_host
