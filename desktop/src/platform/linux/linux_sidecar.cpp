#include "linux_sidecar.h"

#include "null_sidecar_service.h"

#ifdef QUILLARBY_WITH_SIDECAR
#include "main_thread.h"
#include "posix_process.h"
#include "setup.h"
#include "sidecar/built_in_digest.h"
#include "sidecar/clock.h"
#include "sidecar/diagnostics.h"
#include "sidecar/sidecar_host.h"
#include "sidecar/sidecar_supervisor.h"
#include "stop_program.h"

#include <glib.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace quillarby::desktop::linux_host {

#ifdef QUILLARBY_WITH_SIDECAR
namespace {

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
    Result<std::filesystem::path> resource_dir() const override {
        auto executable = posix::current_executable();
        if (!executable.has_value()) {
            return executable;
        }
        return executable.value().parent_path();
    }
    Result<std::filesystem::path> local_data_dir() const override {
        return std::filesystem::path(g_get_user_data_dir()) / identifier_;
    }
    std::uint32_t process_id() const override { return posix::current_process_id(); }

private:
    std::function<std::filesystem::path()> app_data_dir_;
    std::string identifier_;
};

// The supervisor with the parts it works with, kept together for the life of the process.
class SupervisedSidecar final : public SidecarService {
public:
    SupervisedSidecar(EventEmitter& events, std::function<std::filesystem::path()> app_data_dir,
                      std::string identifier)
        : host_(std::move(app_data_dir), std::move(identifier)),
          supervisor_(sidecar::SidecarSupervisorParts{
              host_, launcher_, events, clock_, sleeper_, diagnostics_,
              std::string(sidecar::built_in_sidecar_digest())}) {}

    ~SupervisedSidecar() override {
        if (starter_.joinable()) {
            starter_.join();
        }
    }

    std::optional<SidecarEndpoint> endpoint() const override { return supervisor_.endpoint(); }

    // Checking the sidecar (a digest of the whole file) and starting it take a while: that runs
    // on a thread of its own, so the main loop goes on loading the pages meanwhile. A failure
    // stops the program as a failed start-up step does.
    Result<> start() override {
        if (starter_.joinable()) {
            starter_.join();
        }
        try {
            starter_ = std::thread([this] {
                const std::lock_guard lock(start_gate_);
                if (shut_down_) {
                    return;
                }
                if (auto started = supervisor_.start(); !started) {
                    stop_program_on_main_thread(setup_hook_failure_message(started.error()));
                }
            });
            return {};
        } catch (const std::system_error&) {
            // No thread to spare: start it here.
            return supervisor_.start();
        }
    }

    void shutdown() override {
        {
            // A start under way ends first; one not begun yet never begins.
            const std::lock_guard lock(start_gate_);
            shut_down_ = true;
        }
        supervisor_.shutdown();
    }

private:
    LinuxSidecarHost host_;
    posix::PosixProcessLauncher launcher_;
    sidecar::SteadyClock clock_;
    sidecar::ThreadSleeper sleeper_;
    sidecar::StandardErrorDiagnostics diagnostics_;
    sidecar::SidecarSupervisor supervisor_;
    std::mutex start_gate_;
    bool shut_down_ = false;
    std::thread starter_;
};

} // namespace

std::unique_ptr<SidecarService>
make_sidecar_service(EventEmitter& events, std::function<std::filesystem::path()> app_data_dir,
                     std::string identifier) {
    return std::make_unique<SupervisedSidecar>(events, std::move(app_data_dir),
                                               std::move(identifier));
}

#else

std::unique_ptr<SidecarService>
make_sidecar_service(EventEmitter&, std::function<std::filesystem::path()>, std::string) {
    return std::make_unique<NullSidecarService>();
}

#endif

} // namespace quillarby::desktop::linux_host
