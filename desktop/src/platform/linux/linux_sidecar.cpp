/*
 * Assembles the sidecar service in one of two forms, chosen when the program is compiled. With
 * QUILLARBY_WITH_SIDECAR the service gets a host object that answers its questions about folders
 * and the process, a POSIX launcher, the built-in digest and a function that stops the program.
 * Otherwise a null service stands in its place behind the same function signature.
 */
#include "linux_sidecar.h"

#include "null_sidecar_service.h"

#ifdef QUILLARBY_WITH_SIDECAR
#include "main_thread.h"
#include "posix_process.h"
#include "sidecar/background_started_sidecar.h"
#include "sidecar/built_in_digest.h"
#include "sidecar/sidecar_host.h"
#include "stop_program.h"

#include <glib.h>
#include <memory>
#include <system_error>
#endif

namespace quillarby::desktop::linux_host {

#ifdef QUILLARBY_WITH_SIDECAR
namespace {

// Lets the service stop the program from whichever thread it runs on. The text is moved to the
// heap because the callback takes only a pointer and may run after this function has returned; the
// callback's unique_ptr then owns it, so it must run no more than once for each message.
void stop_program_on_main_thread(std::string message) {
    run_on_main_thread(
        [](gpointer data) -> gboolean {
            const std::unique_ptr<std::string> text(static_cast<std::string*>(data));
            stop_program(*text);
        },
        new std::string(std::move(message)));
}

class LinuxSidecarHost final : public sidecar::SidecarHost {
public:
    LinuxSidecarHost(std::function<std::filesystem::path()> app_data_dir, std::string identifier)
        : app_data_dir_(std::move(app_data_dir)), identifier_(std::move(identifier)) {}

    Result<std::filesystem::path> desktop_executable() const override {
        return posix::current_executable();
    }
    std::filesystem::path app_data_dir() const override { return app_data_dir_(); }
    // The executable's own folder: /opt/app/bin/desktop gives /opt/app/bin. An error in finding
    // the executable is passed on unchanged.
    Result<std::filesystem::path> resource_dir() const override {
        auto executable = posix::current_executable();
        if (!executable.has_value()) {
            return executable;
        }
        return executable.value().parent_path();
    }
    Result<std::filesystem::path> local_data_dir() const override {
        // One folder per identifier under the user's data folder, for example
        // /home/u/.local/share/app.
        return std::filesystem::path(g_get_user_data_dir()) / identifier_;
    }
    std::uint32_t process_id() const override { return posix::current_process_id(); }

private:
    std::function<std::filesystem::path()> app_data_dir_;
    std::string identifier_;
};

} // namespace

// The service takes ownership of the host and the launcher; `events` stays the caller's.
std::unique_ptr<SidecarService>
make_sidecar_service(EventEmitter& events, std::function<std::filesystem::path()> app_data_dir,
                     std::string identifier) {
    return std::make_unique<sidecar::BackgroundStartedSidecar>(
        std::make_unique<LinuxSidecarHost>(std::move(app_data_dir), std::move(identifier)),
        std::make_unique<posix::PosixProcessLauncher>(), events,
        std::string(sidecar::built_in_sidecar_digest()), stop_program_on_main_thread);
}

#else

// Takes the same parameters and ignores them, so callers need no conditional code of their own.
std::unique_ptr<SidecarService>
make_sidecar_service(EventEmitter&, std::function<std::filesystem::path()>, std::string) {
    return std::make_unique<NullSidecarService>();
}

#endif

} // namespace quillarby::desktop::linux_host
