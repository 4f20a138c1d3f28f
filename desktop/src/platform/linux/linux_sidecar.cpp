#include "linux_sidecar.h"

#include "null_sidecar_service.h"

#ifdef QUILLARBY_WITH_SIDECAR
#include "posix_process.h"
#include "sidecar/built_in_digest.h"
#include "sidecar/clock.h"
#include "sidecar/diagnostics.h"
#include "sidecar/sidecar_host.h"
#include "sidecar/sidecar_supervisor.h"

#include <glib.h>
#endif

namespace quillarby::desktop::linux_host {

#ifdef QUILLARBY_WITH_SIDECAR
namespace {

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

    std::optional<SidecarEndpoint> endpoint() const override { return supervisor_.endpoint(); }
    Result<> start() override { return supervisor_.start(); }
    void shutdown() override { supervisor_.shutdown(); }

private:
    LinuxSidecarHost host_;
    posix::PosixProcessLauncher launcher_;
    sidecar::SteadyClock clock_;
    sidecar::ThreadSleeper sleeper_;
    sidecar::StandardErrorDiagnostics diagnostics_;
    sidecar::SidecarSupervisor supervisor_;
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
