#pragma once
// What the sidecar supervisor needs to know about the desktop program on Windows: its executable,
// its folders and its process id.

#include "sidecar/sidecar_host.h"

#include <functional>
#include <string>

namespace quillarby::desktop::windows_host {

/// The running executable (GetModuleFileNameW); the error is the system's error text.
Result<std::filesystem::path> current_executable();

/// The user's local application-data known folder; the error names the folder and the cause.
Result<std::filesystem::path> local_app_data_folder();

class Win32SidecarHost final : public sidecar::SidecarHost {
public:
    /// `app_data_dir` is the core's application data directory rule; `identifier` names the
    /// local data folder.
    Win32SidecarHost(std::function<std::filesystem::path()> app_data_dir, std::string identifier);

    Result<std::filesystem::path> desktop_executable() const override;
    std::filesystem::path app_data_dir() const override;
    /// The folder of the desktop executable.
    Result<std::filesystem::path> resource_dir() const override;
    /// The local application-data known folder with the identifier appended.
    Result<std::filesystem::path> local_data_dir() const override;
    std::uint32_t process_id() const override;

private:
    std::function<std::filesystem::path()> app_data_dir_;
    std::string identifier_;
};

} // namespace quillarby::desktop::windows_host
