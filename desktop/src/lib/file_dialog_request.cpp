/*
 * Translates a page's loosely typed dialog options into a typed request, and the chosen paths back
 * into the page's answer. The lookup helpers fall back to an empty text, false or an empty list.
 * The same request is needed again once the dialog closes, because its multiple flag decides the
 * shape of the answer.
 */
#include "file_dialog_request.h"

namespace quillarby::desktop {
namespace {

std::string text_option(const nlohmann::json& options, const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag_option(const nlohmann::json& options, const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->is_boolean() && found->get<bool>();
}

std::vector<FileDialogFilter> filters_option(const nlohmann::json& options) {
    std::vector<FileDialogFilter> filters;
    const auto list = options.find("filters");
    if (list == options.end() || !list->is_array()) {
        return filters;
    }
    for (const auto& entry : *list) {
        if (!entry.is_object()) {
            continue;
        }
        FileDialogFilter filter{text_option(entry, "name"), {}};
        if (const auto extensions = entry.find("extensions");
            extensions != entry.end() && extensions->is_array()) {
            // Entries that are not strings are dropped one by one; a filter left without
            // extensions is still kept.
            for (const auto& extension : *extensions) {
                if (extension.is_string()) {
                    filter.extensions.push_back(extension.get<std::string>());
                }
            }
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

} // namespace

FileDialogRequest file_dialog_request(const nlohmann::json& options_argument, bool saving) {
    // Null, an array or a bare text becomes an empty object, which yields a request with empty
    // texts and no filters.
    const nlohmann::json options =
        options_argument.is_object() ? options_argument : nlohmann::json::object();
    FileDialogRequest request;
    request.kind = saving                              ? FileDialogKind::save
                   : flag_option(options, "directory") ? FileDialogKind::open_folders
                                                       : FileDialogKind::open_files;
    request.title = text_option(options, "title");
    request.default_path = text_option(options, "defaultPath");
    request.filters = filters_option(options);
    request.multiple = !saving && flag_option(options, "multiple");
    return request;
}

nlohmann::json file_dialog_answer(const FileDialogRequest& request,
                                  const std::optional<std::vector<std::string>>& chosen) {
    if (!chosen) {
        return nullptr;
    }
    // Even a single choice stays a list here: ["a.wav"] with multiple set, plain "a.wav" without.
    if (request.multiple) {
        return *chosen;
    }
    // An empty list answers null, just like a cancelled dialog, and front() is not called on an
    // empty vector.
    return chosen->empty() ? nlohmann::json() : nlohmann::json(chosen->front());
}

} // namespace quillarby::desktop
