#include "file_dialogs.h"

#include <memory>

namespace quillarby::desktop::linux_host {
namespace {

struct DialogJob {
    Reply reply;
    bool several = false;
    GtkFileChooserNative* dialog = nullptr;
};

std::string text_option(const nlohmann::json& options, const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag_option(const nlohmann::json& options, const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->is_boolean() && found->get<bool>();
}

void add_filters(GtkFileChooser* chooser, const nlohmann::json& options) {
    const auto filters = options.find("filters");
    if (filters == options.end() || !filters->is_array()) {
        return;
    }
    for (const auto& entry : *filters) {
        if (!entry.is_object()) {
            continue;
        }
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, text_option(entry, "name").c_str());
        if (const auto extensions = entry.find("extensions");
            extensions != entry.end() && extensions->is_array()) {
            for (const auto& extension : *extensions) {
                if (extension.is_string()) {
                    const std::string pattern = "*." + extension.get<std::string>();
                    gtk_file_filter_add_pattern(filter, pattern.c_str());
                }
            }
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// A default path names a folder to start in, or (for save) a file name, possibly with its folder.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
    if (path.empty()) {
        return;
    }
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    gchar* folder = g_path_get_dirname(path.c_str());
    gchar* name = g_path_get_basename(path.c_str());
    if (g_file_test(folder, G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, folder);
    }
    if (saving) {
        gtk_file_chooser_set_current_name(chooser, name);
    }
    g_free(folder);
    g_free(name);
}

nlohmann::json chosen(GtkFileChooser* chooser, bool several) {
    if (!several) {
        gchar* file = gtk_file_chooser_get_filename(chooser);
        nlohmann::json path = file != nullptr ? nlohmann::json(file) : nlohmann::json();
        g_free(file);
        return path;
    }
    nlohmann::json paths = nlohmann::json::array();
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = files; item != nullptr; item = item->next) {
        paths.push_back(static_cast<const char*>(item->data));
    }
    g_slist_free_full(files, g_free);
    return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<DialogJob> job(static_cast<DialogJob*>(data));
    if (response == GTK_RESPONSE_ACCEPT) {
        job->reply.succeed(chosen(GTK_FILE_CHOOSER(dialog), job->several));
    } else {
        job->reply.succeed(nlohmann::json());
    }
    g_object_unref(dialog);
}

void run_dialog(CommandRequest& request, WindowSet& windows, bool saving) {
    const auto& raw = request.args.raw();
    const nlohmann::json options = raw.contains("options") && raw["options"].is_object()
                                       ? raw["options"]
                                       : nlohmann::json::object();
    const bool folders = !saving && flag_option(options, "directory");
    const GtkFileChooserAction action = saving    ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                  : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWebWindow* parent = windows.find(request.caller.window_label);
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        text_option(options, "title").c_str(), parent != nullptr ? parent->gtk_window() : nullptr,
        action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    const bool several = !saving && flag_option(options, "multiple");
    gtk_file_chooser_set_select_multiple(chooser, several);
    if (saving) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    }
    add_filters(chooser, options);
    apply_default_path(chooser, text_option(options, "defaultPath"), saving);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* job = new DialogJob{std::move(request.reply), several, dialog};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), job);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

} // namespace

void register_file_dialogs(HostCore& core, WindowSet& windows) {
    core.register_operation(
        "dialog:open", CommandMode::inline_call,
        [&windows](CommandRequest& request) { run_dialog(request, windows, false); });
    core.register_operation(
        "dialog:save", CommandMode::inline_call,
        [&windows](CommandRequest& request) { run_dialog(request, windows, true); });
}

} // namespace quillarby::desktop::linux_host
