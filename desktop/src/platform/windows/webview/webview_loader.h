#pragma once
// Our own loader of the web-view runtime: loads the installed runtime's client library from the
// runtime's folder and asks it, through its exported entry, to make the environment that every
// window's web view is made from. The library stays loaded until the process ends.

#include "com_ptr.h"
#include "result.h"

#include <filesystem>
#include <vector>

namespace quillarby::desktop::webview {

/// The client library's file name.
inline constexpr wchar_t kClientLibraryName[] = L"EmbeddedBrowserWebView.dll";

/// Where the client library may lie in a runtime folder, in the order they are tried: its
/// architecture folder, then the runtime folder itself.
std::vector<std::filesystem::path> client_library_candidates(const std::filesystem::path& runtime);

/// Starts making the environment with `options`, keeping the web views' data in
/// `user_data_folder`; `done` is called on the calling (UI) thread once it is made or has failed.
/// Answers an error text, and `done` is never called, when the library cannot be loaded, lacks
/// its entry, or refuses to start.
Result<> create_webview_environment(
    const std::filesystem::path& runtime_folder, const std::filesystem::path& user_data_folder,
    const ComPtr<ICoreWebView2EnvironmentOptions>& options,
    const ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>& done);

} // namespace quillarby::desktop::webview
