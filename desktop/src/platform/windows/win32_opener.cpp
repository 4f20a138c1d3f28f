/*
 * Hands addresses to the shell and shows files in the file manager. Revealing first tries to
 * select the item; if finding or selecting it fails, the parent folder is opened through the same
 * call that opens addresses.
 */
#include "win32_opener.h"

#include "utf16_text.h"
#include "win32_error_text.h"

#include <filesystem>
#include <memory>
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

namespace quillarby::desktop::windows_host {
namespace {

struct ItemListDeleter {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};
using ItemList = std::unique_ptr<ITEMIDLIST, ItemListDeleter>;

// The shell's item for a path, or null when the path names nothing.
ItemList item_of(const std::wstring& path) {
    PIDLIST_ABSOLUTE list = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr))) {
        return nullptr;
    }
    return ItemList(list);
}

} // namespace

Result<> Win32Opener::open_url(const std::string& url) {
    const std::wstring wide = wide_from_utf8(url);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The shell shows no error box of its own, since the failure is returned, and the launch
    // finishes before the call returns.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        return failure("Unable to open " + url + ": " + last_error_text());
    }
    return {};
}

Result<> Win32Opener::reveal_item(const std::string& path) {
    const std::filesystem::path item_path(wide_from_utf8(path));
    if (const ItemList item = item_of(item_path.wstring())) {
        // With no child items given, the shell takes the list as the item itself and selects it in
        // its parent folder.
        if (SUCCEEDED(SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0))) {
            return {};
        }
    }
    const std::filesystem::path folder = item_path.parent_path();
    // "C:\" is its own parent and a bare "notes.txt" has none, so neither leaves a folder to open.
    if (folder.empty() || folder == item_path) {
        return failure("Unable to show " + path + ": the item was not found");
    }
    return open_url(utf8_from_wide(folder.wstring()));
}

} // namespace quillarby::desktop::windows_host
