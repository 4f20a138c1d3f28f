/*
 * Shows the system's open, folder and save dialogs and hands the chosen paths to a callback as
 * UTF-8. A request is first turned into a plan, the matching COM dialog is created and configured
 * from it, and the result is read once the user closes it. Inner steps return either a value or an
 * error text, and the first error ends the run. Cancelling is a success without paths; only the
 * outermost method folds errors into that same answer, after logging them.
 */
#include "win32_file_dialogs.h"

#include "file_dialog_plan.h"
#include "ole_scope.h"
#include "utf16_text.h"
#include "webview/com_ptr.h"
#include "win32_error_text.h"

#include <exception>
#include <shobjidl.h>

namespace quillarby::desktop::windows_host {
namespace {

using Chosen = std::optional<std::vector<std::string>>;

// The HRESULT is looked up and printed as an unsigned number, so 0x80070005 appears as "os error
// 2147942405". `step` completes the phrase "Unable to ...".
Result<> checked(HRESULT result, std::string_view step) {
    if (FAILED(result)) {
        return failure("Unable to " + std::string(step) + ": " +
                       win32_error_text(static_cast<std::uint32_t>(result)));
    }
    return {};
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set, the directory bit
    // included: a missing path would otherwise pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Fails for a shell item that has no place in the file system. On success the path belongs to the
// caller, hence the CoTaskMemFree after the conversion.
Result<std::string> file_system_path(IShellItem* item) {
    wchar_t* path = nullptr;
    if (auto named =
            checked(item->GetDisplayName(SIGDN_FILESYSPATH, &path), "read the chosen path");
        !named) {
        return failure(named.error());
    }
    std::string text = utf8_from_wide(path);
    CoTaskMemFree(path);
    return text;
}

Result<> apply_plan(IFileDialog* dialog, const FileDialogPlan& plan) {
    FILEOPENDIALOGOPTIONS options = 0;
    if (auto read = checked(dialog->GetOptions(&options), "read the dialog's options"); !read) {
        return read;
    }
    // SetOptions replaces the whole set, so the plan's flags are added to the dialog's defaults
    // instead of being set alone.
    if (auto set = checked(dialog->SetOptions(options | plan.options), "set the dialog's options");
        !set) {
        return set;
    }
    if (!plan.title.empty()) {
        if (auto set = checked(dialog->SetTitle(plan.title.c_str()), "set the title"); !set) {
            return set;
        }
    }
    if (!plan.filters.empty()) {
        // The specs only point into the plan's strings, so the plan must stay alive and unchanged
        // during the SetFileTypes call.
        std::vector<COMDLG_FILTERSPEC> specs;
        for (const auto& filter : plan.filters) {
            specs.push_back({filter.name.c_str(), filter.pattern.c_str()});
        }
        if (auto set = checked(dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data()),
                               "set the filters");
            !set) {
            return set;
        }
    }
    if (!plan.folder.empty()) {
        webview::ComPtr<IShellItem> folder;
        // A folder that the shell cannot name is left to the dialog's own choice.
        if (SUCCEEDED(SHCreateItemFromParsingName(plan.folder.c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(folder.put())))) {
            // The result is not checked: a folder the dialog refuses does not stop it from being
            // shown.
            dialog->SetFolder(folder.get());
        }
    }
    if (!plan.file_name.empty()) {
        if (auto set = checked(dialog->SetFileName(plan.file_name.c_str()), "set the file name");
            !set) {
            return set;
        }
    }
    return {};
}

// Reads the results of an open dialog, which may hold several items; a single choice arrives as a
// list of one. One item without a readable path fails the whole choice, so the caller never gets a
// partial list.
Result<Chosen> chosen_items(IFileOpenDialog* dialog) {
    webview::ComPtr<IShellItemArray> items;
    if (auto got = checked(dialog->GetResults(items.put()), "read the chosen items"); !got) {
        return failure(got.error());
    }
    DWORD count = 0;
    if (auto counted = checked(items->GetCount(&count), "count the chosen items"); !counted) {
        return failure(counted.error());
    }
    std::vector<std::string> paths;
    for (DWORD index = 0; index < count; ++index) {
        webview::ComPtr<IShellItem> item;
        if (auto got = checked(items->GetItemAt(index, item.put()), "read a chosen item"); !got) {
            return failure(got.error());
        }
        auto path = file_system_path(item.get());
        if (!path) {
            return failure(path.error());
        }
        paths.push_back(std::move(*path));
    }
    return Chosen(std::move(paths));
}

Result<Chosen> chosen_item(IFileDialog* dialog) {
    webview::ComPtr<IShellItem> item;
    if (auto got = checked(dialog->GetResult(item.put()), "read the chosen item"); !got) {
        return failure(got.error());
    }
    auto path = file_system_path(item.get());
    if (!path) {
        return failure(path.error());
    }
    // A single path is wrapped in a list so that saving and opening answer in the same form.
    return Chosen(std::vector<std::string>{std::move(*path)});
}

Result<Chosen> run_dialog(HWND parent, const FileDialogRequest& request) {
    // Entered before the COM pointers below are declared and therefore left after they have
    // released their dialogs, as locals are destroyed in reverse order.
    auto ole = OleScope::enter("prepare the file dialog");
    if (!ole) {
        return failure(ole.error());
    }
    const FileDialogPlan plan = plan_file_dialog(request, is_folder);
    webview::ComPtr<IFileOpenDialog> open_dialog;
    webview::ComPtr<IFileSaveDialog> save_dialog;
    // A borrowed pointer to whichever dialog gets created, for the steps common to both; the
    // ComPtr above keeps the ownership.
    IFileDialog* dialog = nullptr;
    if (plan.save_dialog) {
        if (auto made = checked(CoCreateInstance(CLSID_FileSaveDialog, nullptr,
                                                 CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                                 reinterpret_cast<void**>(save_dialog.put())),
                                "create the save dialog");
            !made) {
            return failure(made.error());
        }
        dialog = save_dialog.get();
    } else {
        if (auto made = checked(CoCreateInstance(CLSID_FileOpenDialog, nullptr,
                                                 CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                                 reinterpret_cast<void**>(open_dialog.put())),
                                "create the open dialog");
            !made) {
            return failure(made.error());
        }
        dialog = open_dialog.get();
    }
    if (auto applied = apply_plan(dialog, plan); !applied) {
        return failure(applied.error());
    }
    const HRESULT shown = dialog->Show(parent);
    // Cancelling comes back as a failing HRESULT, so it must be picked out before the general
    // check, which would report it as an error.
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return Chosen();
    }
    if (auto checked_show = checked(shown, "show the file dialog"); !checked_show) {
        return failure(checked_show.error());
    }
    // GetResults exists only on the open dialog's interface, so that branch needs the typed
    // pointer; the save dialog has a single result.
    return plan.save_dialog ? chosen_item(dialog) : chosen_items(open_dialog.get());
}

} // namespace

void Win32FileDialogs::show_file_dialog(std::string_view parent_label,
                                        const FileDialogRequest& request, Done done) {
    // Without a lookup function the dialog is shown with no owner window.
    const HWND parent = windows_ ? windows_(parent_label) : nullptr;
    Result<Chosen> chosen = Chosen();
    // The guard covers the dialog but not the callback. An exception in the dialog's work still
    // leads to one call of `done`, while one thrown by `done` is not mistaken for a dialog error
    // and does not cause a second call.
    try {
        chosen = run_dialog(parent, request);
    } catch (const std::exception& error) {
        chosen = failure(std::string("Unable to show the file dialog: ") + error.what());
    }
    if (!chosen) {
        log_.line(chosen.error());
        done(std::nullopt);
        return;
    }
    done(std::move(*chosen));
}

} // namespace quillarby::desktop::windows_host
