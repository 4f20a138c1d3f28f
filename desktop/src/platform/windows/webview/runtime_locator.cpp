/*
 * Reads the version that two registry keys report, lets newest_runtime_version choose one, and
 * looks for its folder under Program Files (x86), then under the user's local application data. A
 * folder counts only if it holds msedgewebview2.exe. An unknown base folder or a missing file
 * moves the search on, and running out of places gives the failure message.
 */
#include "runtime_locator.h"

#include "webview_runtime.h"

#include <memory>
#include <shlobj.h>
#include <string>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::webview {

namespace {

// The runtime's client key of its update service, as the distribution guide gives it.
constexpr wchar_t kClientKeyMachine[] = L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\"
                                        L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kClientKeyUser[] =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

/// The key's version value ("pv"), or an empty text.
std::string reported_version(HKEY root, const wchar_t* key) {
    // Room for 63 characters and the terminator; size counts bytes, so it starts at 128. A longer
    // value makes RegGetValueW fail and reads as no version. On success the text is
    // null-terminated, which the loop below needs.
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(root, key, L"pv", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    std::string ascii;
    for (const wchar_t* c = value; *c != L'\0'; ++c) {
        ascii.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    return ascii;
}

struct CoTaskText {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
    wchar_t* raw = nullptr;
    const HRESULT found = SHGetKnownFolderPath(id, 0, nullptr, &raw);
    // Takes ownership before the result is checked, because the buffer must go to CoTaskMemFree
    // whether or not the call succeeded.
    const std::unique_ptr<wchar_t, CoTaskText> text(raw);
    return SUCCEEDED(found) && text ? std::filesystem::path(text.get()) : std::filesystem::path();
}

} // namespace

Result<std::filesystem::path> locate_webview_runtime() {
    const auto version =
        newest_runtime_version({reported_version(HKEY_LOCAL_MACHINE, kClientKeyMachine),
                                reported_version(HKEY_CURRENT_USER, kClientKeyUser)});
    if (version) {
        for (const auto& base :
             {known_folder(FOLDERID_ProgramFilesX86), known_folder(FOLDERID_LocalAppData)}) {
            if (base.empty()) {
                continue;
            }
            auto folder = base / L"Microsoft" / L"EdgeWebView" / L"Application" /
                          std::filesystem::path(*version);
            // With an error_code, an absent or unreadable path gives false instead of an
            // exception.
            std::error_code error;
            if (std::filesystem::is_regular_file(folder / L"msedgewebview2.exe", error)) {
                return folder;
            }
        }
    }
    return failure(std::string(kMissingWebViewRuntimeMessage));
}

} // namespace quillarby::desktop::webview
