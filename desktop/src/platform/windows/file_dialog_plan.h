#pragma once
// What a common item dialog is set up with for one file dialog request: which dialog, the option
// flags to add, the filters as "name" and "*.ext;*.ext" patterns, the start folder and (for
// saving) the proposed file name. Pure, so that the mapping can be checked without a dialog.

#include "file_dialog_request.h"

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host {

struct FileDialogFilterSpec {
    std::wstring name;
    std::wstring pattern;
    bool operator==(const FileDialogFilterSpec&) const = default;
};

struct FileDialogPlan {
    bool save_dialog = false;
    /// FOS_* flags added to the dialog's own.
    DWORD options = 0;
    std::wstring title;
    std::vector<FileDialogFilterSpec> filters;
    /// The folder to start in; empty for the dialog's own choice.
    std::wstring folder;
    /// The proposed file name (save only); may be empty.
    std::wstring file_name;
};

/// Tells whether a path names an existing folder.
using FolderTest = std::function<bool(const std::wstring& path)>;

/// The plan for `request`. The default path names a folder to start in when it is one;
/// otherwise its folder (when that exists) is the start folder and, for saving, its last part
/// the proposed name. "/" in paths becomes "\". A filter without extensions is left out (it
/// could show no file).
FileDialogPlan plan_file_dialog(const FileDialogRequest& request, const FolderTest& is_folder);

} // namespace quillarby::desktop::windows_host
