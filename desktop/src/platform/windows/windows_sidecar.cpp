#include "windows_sidecar.h"

#include "setup.h"
#include "sidecar/built_in_digest.h"
#include "sidecar/clock.h"
#include "sidecar/diagnostics.h"
#include "sidecar/sidecar_supervisor.h"
#include "stop_program.h"
#include "win32_process.h"
#include "win32_sidecar_host.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace quillarby::desktop::windows_host {
namespace {

// The supervisor with the parts it works with, kept together for the life of the process.
class SupervisedSidecar final : public SidecarService {
public:
    SupervisedSidecar(EventEmitter& events, EventLoop& ui_loop,
                      std::function<std::filesystem::path()> app_data_dir, std::string identifier,
                      std::string expected_digest)
        : ui_loop_(ui_loop), host_(std::move(app_data_dir), std::move(identifier)),
          supervisor_(sidecar::SidecarSupervisorParts{host_, launcher_, events, clock_, sleeper_,
                                                      diagnostics_, std::move(expected_digest)}) {}

    ~SupervisedSidecar() override {
        if (starter_.joinable()) {
            starter_.join();
        }
    }

    std::optional<SidecarEndpoint> endpoint() const override { return supervisor_.endpoint(); }

    // Checking the sidecar (a digest of the whole file) and starting it take a while: that runs
    // on a thread of its own, so the UI thread goes on loading the pages meanwhile. A failure
    // stops the program on the UI thread, as a failed start-up step does.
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
                    ui_loop_.post([message = setup_hook_failure_message(started.error())] {
                        stop_program(message);
                    });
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
    EventLoop& ui_loop_;
    Win32SidecarHost host_;
    Win32ProcessLauncher launcher_;
    sidecar::SteadyClock clock_;
    sidecar::ThreadSleeper sleeper_;
    sidecar::StandardErrorDiagnostics diagnostics_;
    sidecar::SidecarSupervisor supervisor_;
    std::mutex start_gate_;
    bool shut_down_ = false;
    std::thread starter_;
};

// No sidecar in this build: no endpoint, start succeeds, shutdown has nothing to stop.
class NoSidecar final : public SidecarService {
public:
    std::optional<SidecarEndpoint> endpoint() const override { return std::nullopt; }
    Result<> start() override { return {}; }
    void shutdown() override {}
};

} // namespace

std::unique_ptr<SidecarService>
make_windows_sidecar_service(EventEmitter& events, EventLoop& ui_loop,
                             std::function<std::filesystem::path()> app_data_dir,
                             std::string identifier) {
    const std::string_view digest = sidecar::built_in_sidecar_digest();
    if (digest.empty()) {
        return std::make_unique<NoSidecar>();
    }
    return make_supervised_windows_sidecar(events, ui_loop, std::move(app_data_dir),
                                           std::move(identifier), std::string(digest));
}

std::unique_ptr<SidecarService>
make_supervised_windows_sidecar(EventEmitter& events, EventLoop& ui_loop,
                                std::function<std::filesystem::path()> app_data_dir,
                                std::string identifier, std::string expected_digest) {
    return std::make_unique<SupervisedSidecar>(events, ui_loop, std::move(app_data_dir),
                                               std::move(identifier), std::move(expected_digest));
}

} // namespace quillarby::desktop::windows_host
