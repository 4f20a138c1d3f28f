#pragma once
// POSIX processes for the sidecar supervisor: the sidecar file opened once, hashed from that
// descriptor and started from the same descriptor (a `#!` script too, whose interpreter reads it
// through that descriptor); each child leads its own process group, so
// the tree kill stops every process of the group; exit statuses are read without reaping until
// the handle is gone, so the group's id cannot be taken by another process while it is held.

#include "sidecar/child_process.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillarby::desktop::posix {

class PosixProcessLauncher final : public sidecar::ProcessLauncher {
public:
    Result<std::unique_ptr<sidecar::ExecutableFile>>
    open_executable(const std::filesystem::path& path) override;
    Result<sidecar::SpawnedChild> spawn(sidecar::ExecutableFile& file,
                                        const sidecar::EnvironmentAdditions& additions) override;
};

/// The running executable; the error is the system's error text.
Result<std::filesystem::path> current_executable();

/// This process's id.
std::uint32_t current_process_id();

/// The system's message for `error_number` followed by " (os error N)".
std::string os_error_text(int error_number);

} // namespace quillarby::desktop::posix
