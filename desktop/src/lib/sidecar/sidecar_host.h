#pragma once
// What the supervisor needs to know about the desktop program to start the sidecar. The host
// core implements it from its path service; tests give fixed folders.

#include "result.h"

#include <cstdint>
#include <filesystem>

namespace quillarby::desktop::sidecar {

class SidecarHost {
public:
    virtual ~SidecarHost() = default;
    /// The running desktop executable; the error is the system's error text.
    virtual Result<std::filesystem::path> desktop_executable() const = 0;
    /// The application data directory (`QUILLARBY_APP_DIR` when set, else the roaming folder).
    virtual std::filesystem::path app_data_dir() const = 0;
    /// The application's resource directory; the error is the path resolver's text.
    virtual Result<std::filesystem::path> resource_dir() const = 0;
    /// The local application-data folder with the application identifier appended.
    virtual Result<std::filesystem::path> local_data_dir() const = 0;
    /// The desktop program's own process id.
    virtual std::uint32_t process_id() const = 0;
};

} // namespace quillarby::desktop::sidecar
