#pragma once
// What the sidecar supervisor needs to know about the desktop program on Windows: its executable
// and the user's local application-data folder.

#include "result.h"

#include <filesystem>

namespace quillarby::desktop::windows_host {

/// The running executable (GetModuleFileNameW); the error is the system's error text.
Result<std::filesystem::path> current_executable();

/// The user's local application-data known folder; the error names the folder and the cause.
Result<std::filesystem::path> local_app_data_folder();

} // namespace quillarby::desktop::windows_host
