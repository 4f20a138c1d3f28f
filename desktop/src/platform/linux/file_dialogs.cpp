/*
 * Shows GTK's native file chooser and reports the outcome through a callback, without blocking the
 * caller. show_file_dialog configures the chooser, stores it with the callback in a heap-allocated
 * OpenDialog and returns once the dialog is shown. on_response later takes that record back, calls
 * done with the chosen paths or with nothing, and frees it. In between, the signal's data pointer
 * is the only link to the record.
 */
#include "file_dialogs.h"

#include "glib_handles.h"

#include <memory>

namespace quillarby::desktop::linux_host {
namespace {

struct OpenDialog {
    // GTK does not keep a native chooser alive by itself, so this reference must last until the
    // response.
    GObjectRef<GtkFileChooserNative> dialog;
    bool several = false;
    FileDialogs::Done done;
};

void add_filters(GtkFileChooser* chooser, const std::vector<FileDialogFilter>& filters) {
    for (const auto& entry : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.name.c_str());
        for (const auto& extension : entry.extensions) {
            // Extensions come without a dot: "pdf" becomes "*.pdf".
            const std::string pattern = "*." + extension;
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        // The chooser takes the floating reference.
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// A default path names a folder to start in, or (for save) a file name, possibly with its folder.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
    if (path.empty()) {
        return;
    }
    // An existing folder is just the starting place, even when saving, and no file name is
    // proposed.
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    // "/data/report.txt" splits into "/data" and "report.txt". A bare "report.txt" gives the
    // folder ".", so the dialog starts in the working directory.
    const GText folder(g_path_get_dirname(path.c_str()));
    const GText name(g_path_get_basename(path.c_str()));
    if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, folder.get());
    }
    // GTK accepts a proposed name only in choosers that save. It is set even if the folder does
    // not exist.
    if (saving) {
        gtk_file_chooser_set_current_name(chooser, name.get());
    }
}

std::vector<std::string> chosen(GtkFileChooser* chooser, bool several) {
    std::vector<std::string> paths;
    if (!several) {
        // A choice without a local path gives null here and so an empty list, which differs from
        // the nullopt of a cancelled dialog.
        if (const GText file(gtk_file_chooser_get_filename(chooser)); file) {
            paths.emplace_back(file.get());
        }
        return paths;
    }
    const GTextSList files(gtk_file_chooser_get_filenames(chooser));
    for (GSList* item = files.get(); item != nullptr; item = item->next) {
        paths.emplace_back(static_cast<const char*>(item->data));
    }
    return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes ownership first, so the record is freed on every way out, yet the dialog is still
    // alive while chosen reads it.
    std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
    if (response == GTK_RESPONSE_ACCEPT) {
        open->done(chosen(GTK_FILE_CHOOSER(dialog), open->several));
    } else {
        open->done(std::nullopt);
    }
}

GtkFileChooserAction chooser_action(FileDialogKind kind) {
    switch (kind) {
    case FileDialogKind::save:
        return GTK_FILE_CHOOSER_ACTION_SAVE;
    case FileDialogKind::open_folders:
        return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case FileDialogKind::open_files:
        break;
    }
    return GTK_FILE_CHOOSER_ACTION_OPEN;
}

} // namespace

void GtkFileDialogs::show_file_dialog(std::string_view parent_label,
                                      const FileDialogRequest& request, Done done) {
    const bool saving = request.kind == FileDialogKind::save;
    GtkWebWindow* parent = windows_.find(parent_label);
    // An unknown parent label gives a dialog without a parent. The two null labels select GTK's
    // default button texts.
    auto* open = new OpenDialog{
        adopt(gtk_file_chooser_native_new(request.title.c_str(),
                                          parent != nullptr ? parent->gtk_window() : nullptr,
                                          chooser_action(request.kind), nullptr, nullptr)),
        request.multiple, std::move(done)};
    auto* chooser = GTK_FILE_CHOOSER(open->dialog.get());
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    if (saving) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    }
    add_filters(chooser, request.filters);
    apply_default_path(chooser, request.default_path, saving);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->dialog.get()), TRUE);
    // From here the record belongs to on_response, which deletes it. Connecting before the dialog
    // is shown means no response can be missed.
    g_signal_connect(open->dialog.get(), "response", G_CALLBACK(on_response), open);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(open->dialog.get()));
}

} // namespace quillarby::desktop::linux_host
