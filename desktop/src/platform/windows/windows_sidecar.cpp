#include "windows_sidecar.h"

#include "null_sidecar_service.h"
#include "sidecar/background_started_sidecar.h"
#include "sidecar/built_in_digest.h"
#include "stop_program.h"
#include "win32_process.h"
#include "win32_sidecar_host.h"

namespace quillarby::desktop::windows_host {

std::unique_ptr<SidecarService>
make_windows_sidecar_service(EventEmitter& events, EventLoop& ui_loop,
                             std::function<std::filesystem::path()> app_data_dir,
                             std::string identifier) {
    const std::string_view digest = sidecar::built_in_sidecar_digest();
    if (digest.empty()) {
        return std::make_unique<NullSidecarService>();
    }
    return make_supervised_windows_sidecar(events, ui_loop, std::move(app_data_dir),
                                           std::move(identifier), std::string(digest));
}

std::unique_ptr<SidecarService>
make_supervised_windows_sidecar(EventEmitter& events, EventLoop& ui_loop,
                                std::function<std::filesystem::path()> app_data_dir,
                                std::string identifier, std::string expected_digest) {
    return std::make_unique<sidecar::BackgroundStartedSidecar>(
        std::make_unique<Win32SidecarHost>(std::move(app_data_dir), std::move(identifier)),
        std::make_unique<Win32ProcessLauncher>(), events, std::move(expected_digest),
        [&ui_loop](std::string message) {
            ui_loop.post([message = std::move(message)] { stop_program(message); });
        });
}

} // namespace quillarby::desktop::windows_host
