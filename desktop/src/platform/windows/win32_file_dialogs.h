#pragma once
// The file dialogs on Windows: the system's common item dialogs (open, folder picking, save),
// modal to the calling window. The dialog runs modally on the UI thread, so `done` is called
// once, before `show_file_dialog` returns. A dialog that cannot be shown answers as cancelled,
// with a diagnostic line that says why.

#include "platform.h"
#include "window_handle_lookup.h"

namespace quillarby::desktop::windows_host {

class Win32FileDialogs final : public FileDialogs {
public:
    Win32FileDialogs(WindowHandleLookup windows, DiagnosticLog& log)
        : windows_(std::move(windows)), log_(log) {}

    void show_file_dialog(std::string_view parent_label, const FileDialogRequest& request,
                          Done done) override;

private:
    WindowHandleLookup windows_;
    DiagnosticLog& log_;
};

} // namespace quillarby::desktop::windows_host
