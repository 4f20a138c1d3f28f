#pragma once
// The file dialogs that pages open ("dialog:open", "dialog:save"): their options decoded into a
// typed request, and the answer the page receives.

#include "command_arguments.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::desktop {

struct FileDialogFilter {
    std::string name;
    /// Extensions without the dot ("wav").
    std::vector<std::string> extensions;
    bool operator==(const FileDialogFilter&) const = default;
};

enum class FileDialogKind { open_files, open_folders, save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::open_files;
    std::string title;
    /// A folder to start in, or (for save) a file name, possibly with its folder; may be empty.
    std::string default_path;
    std::vector<FileDialogFilter> filters;
    /// Several items may be chosen (never for save).
    bool multiple = false;
    bool operator==(const FileDialogRequest&) const = default;
};

/// The request of "dialog:open" (`saving` false) or "dialog:save" from the call's `options`
/// ({title, defaultPath, filters: [{name, extensions}], multiple, directory}). Options of another
/// JSON type than expected are ignored, as are `multiple` and `directory` for save.
FileDialogRequest file_dialog_request(const nlohmann::json& options, bool saving);

/// The page's answer: null when cancelled, else the chosen path, or the list of chosen paths
/// when several could be chosen.
nlohmann::json file_dialog_answer(const FileDialogRequest& request,
                                  const std::optional<std::vector<std::string>>& chosen);

} // namespace quillarby::desktop
