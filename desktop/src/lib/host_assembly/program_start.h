#pragma once
// The start-up of the desktop program on every platform, in order: the embedded asset table and
// the application context on the 8 MiB context thread; the single-instance claim (a second
// launch hands over and ends with 0, before any window); the built-in sidecar digest (a build
// without a valid one refuses to start); what the platform needs before any window (the display,
// the web-view runtime); then the host on this thread until its event loop ends. Every failure is
// fatal (exit code 101, `stop_program`).

#include "app_context.h"
#include "assets/embedded_assets.h"
#include "hand_off.h"
#include "result.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillarby::desktop {

class ProgramPlatform {
public:
    virtual ~ProgramPlatform() = default;
    /// Claims the single instance for this launch: true when this launch holds it and goes on,
    /// false when it handed `hand_off` over to the running instance. An error ends start-up.
    virtual Result<bool> claim_instance(const AppContext& context, const HandOff& hand_off) = 0;
    /// What must exist before any window; the error is the whole fatal message.
    virtual Result<> prepare() = 0;
    /// Runs the host on this thread until its event loop ends; answers the exit code.
    virtual int run_host(AppContext context) = 0;
};

/// A platform's single-instance claim as `claim_instance` answers it: the instance kept in
/// `instance` when this launch holds it (`Instance::Primary`), false when it handed over.
template <typename Instance, typename Claim>
Result<bool> keep_primary_instance(Result<Claim> claim, std::unique_ptr<Instance>& instance) {
    if (!claim) {
        return failure(claim.error());
    }
    if (auto* primary = std::get_if<typename Instance::Primary>(&*claim)) {
        instance = std::move(primary->instance);
        return true;
    }
    return false;
}

/// Runs the program; answers its exit code (fatal errors end the process instead). `table` is
/// the embedded asset table (`embedded_asset_table()`), `command_line` this launch's arguments,
/// `sidecar_digest` the digest built into the program.
int run_program(ProgramPlatform& platform, EmbeddedAssetTable table,
                std::vector<std::string> command_line, std::string_view sidecar_digest);

/// The process's working directory as UTF-8, or empty when it cannot be had.
std::string working_directory_text();

} // namespace quillarby::desktop
