/*
 * Works out what a file dialog should show, without opening one: option flags, title, type
 * filters, and the folder and file name to start with. plan_file_dialog converts the request's
 * UTF-8 text to wide strings and asks `is_folder` about paths instead of touching the disk itself.
 */
#include "file_dialog_plan.h"

#include "utf16_text.h"

#include <algorithm>
#include <shobjidl.h>

namespace quillarby::desktop::windows_host {
namespace {

DWORD options_for(const FileDialogRequest& request) {
    DWORD options = FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
    switch (request.kind) {
    case FileDialogKind::save:
        // Returns early, so `multiple` has no effect on a save dialog.
        return options | FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN;
    case FileDialogKind::open_folders:
        options |= FOS_PICKFOLDERS;
        break;
    case FileDialogKind::open_files:
        options |= FOS_FILEMUSTEXIST;
        break;
    }
    if (request.multiple) {
        options |= FOS_ALLOWMULTISELECT;
    }
    return options;
}

std::vector<FileDialogFilterSpec> filter_specs(const std::vector<FileDialogFilter>& filters) {
    std::vector<FileDialogFilterSpec> specs;
    for (const auto& filter : filters) {
        // The extensions png and jpg become "*.png;*.jpg". A filter without extensions is dropped.
        std::wstring pattern;
        for (const auto& extension : filter.extensions) {
            if (!pattern.empty()) {
                pattern += L';';
            }
            pattern += L"*." + wide_from_utf8(extension);
        }
        if (!pattern.empty()) {
            specs.push_back({wide_from_utf8(filter.name), std::move(pattern)});
        }
    }
    return specs;
}

} // namespace

FileDialogPlan plan_file_dialog(const FileDialogRequest& request, const FolderTest& is_folder) {
    FileDialogPlan plan;
    plan.save_dialog = request.kind == FileDialogKind::save;
    plan.options = options_for(request);
    plan.title = wide_from_utf8(request.title);
    plan.filters = filter_specs(request.filters);

    std::wstring path = wide_from_utf8(request.default_path);
    // The split below looks only for backslashes.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.empty()) {
        return plan;
    }
    if (is_folder(path)) {
        plan.folder = path;
        return plan;
    }
    // "C:\docs\a.txt" gives the folder "C:\docs" and the name "a.txt"; a bare "a.txt" gives no
    // folder.
    const auto separator = path.find_last_of(L'\\');
    std::wstring folder = separator == std::wstring::npos ? L"" : path.substr(0, separator);
    const std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
    // "C:\name": the folder is the drive's root.
    if (folder.size() == 2 && folder[1] == L':') {
        // "C:" alone would mean the current folder on that drive.
        folder += L'\\';
    }
    // A folder that does not exist is left out, but a save dialog still gets the name.
    if (!folder.empty() && is_folder(folder)) {
        plan.folder = std::move(folder);
    }
    if (plan.save_dialog) {
        plan.file_name = name;
    }
    return plan;
}

} // namespace quillarby::desktop::windows_host
