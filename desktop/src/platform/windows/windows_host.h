#pragma once
// quillarby_desktop on Windows once it holds the instance and has found the web-view runtime:
// the host core over the Win32 services, the web-view environment made first, then the
// configured windows and the setup hook; the window-event and page-load hooks and the page
// bridge run on the UI thread's message loop.

#include "app_context.h"
#include "win32_single_instance.h"

#include <filesystem>
#include <memory>

namespace quillarby::desktop::windows_host {

/// Runs the program on the calling (UI) thread and answers its exit code; a fatal start-up error
/// ends the process with code 101 instead. `runtime_folder` holds the web-view runtime.
int run_host(AppContext context, std::unique_ptr<Win32SingleInstance> instance,
             const std::filesystem::path& runtime_folder);

} // namespace quillarby::desktop::windows_host
