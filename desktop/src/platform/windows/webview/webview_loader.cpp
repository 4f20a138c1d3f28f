#include "webview_loader.h"

#include "win32_error_text.h"

#include <string>
#include <windows.h>

namespace quillarby::desktop::webview {
namespace {

// The client library's exported entry: whether to join a browser process that already runs for
// the same data folder, which kind of runtime was found (0: the installed, evergreen one), the
// data folder, the options object and the completion handler.
using CreateEnvironmentEntry = HRESULT(STDAPICALLTYPE*)(
    bool join_running, int runtime_kind, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

constexpr char kEntryName[] = "CreateWebViewEnvironmentWithOptionsInternal";
constexpr int kInstalledRuntime = 0;

std::string hresult_text(HRESULT code) {
    return windows_host::win32_error_text(static_cast<std::uint32_t>(code));
}

} // namespace

std::vector<std::filesystem::path> client_library_candidates(const std::filesystem::path& runtime) {
    return {runtime / L"EBWebView" / L"x64" / kClientLibraryName, runtime / kClientLibraryName};
}

Result<> create_webview_environment(
    const std::filesystem::path& runtime_folder, const std::filesystem::path& user_data_folder,
    const ComPtr<ICoreWebView2EnvironmentOptions>& options,
    const ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>& done) {
    HMODULE library = nullptr;
    std::string load_error = "no candidate";
    for (const auto& candidate : client_library_candidates(runtime_folder)) {
        // Only the library itself and the system's folders: no search of the current folder.
        library = LoadLibraryExW(candidate.c_str(), nullptr,
                                 LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library != nullptr) {
            break;
        }
        load_error = windows_host::last_error_text();
    }
    if (library == nullptr) {
        return failure("Unable to load the web view runtime's client library from " +
                       runtime_folder.string() + ": " + load_error);
    }
    // Kept loaded: the environment and every web view live in it until the process ends.
    // Through the generic function type, which any function pointer converts from and to.
    const auto entry = reinterpret_cast<CreateEnvironmentEntry>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, kEntryName)));
    if (entry == nullptr) {
        return failure(std::string("The web view runtime's client library has no entry ") +
                       kEntryName + ": " + windows_host::last_error_text());
    }
    const HRESULT started =
        entry(true, kInstalledRuntime, user_data_folder.c_str(), options.get(), done.get());
    if (FAILED(started)) {
        return failure("Unable to create the web view environment: " + hresult_text(started));
    }
    return {};
}

} // namespace quillarby::desktop::webview
