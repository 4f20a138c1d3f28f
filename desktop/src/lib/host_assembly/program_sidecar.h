#pragma once
// The sidecar of the desktop program on every platform: the supervisor over the platform's
// process launcher and facts, checked against the digest built into the program, started on a
// thread of its own (sidecar/background_started_sidecar.h). A failed start stops the program on
// the UI thread. There is no sidecar-less program: a digest that is not 64 hexadecimal digits
// (a build given none) makes every start fail with "Release sidecar integrity digest is missing
// or invalid.", and the program refuses to start before any window (`sidecar_digest_refusal`).

#include "event_emitter.h"
#include "platform.h"
#include "platform_pieces.h"
#include "sidecar/sidecar_host.h"
#include "sidecar_service.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop {

/// The program as the supervisor sees it: the executable and its folder (the resource folder),
/// the core's application data directory, the local data folder named after the identifier.
class ProgramSidecarHost final : public sidecar::SidecarHost {
public:
    ProgramSidecarHost(ProgramFacts facts, std::function<std::filesystem::path()> app_data_dir,
                       std::string identifier);

    Result<std::filesystem::path> desktop_executable() const override;
    std::filesystem::path app_data_dir() const override;
    Result<std::filesystem::path> resource_dir() const override;
    Result<std::filesystem::path> local_data_dir() const override;
    std::uint32_t process_id() const override;

private:
    ProgramFacts facts_;
    std::function<std::filesystem::path()> app_data_dir_;
    std::string identifier_;
};

/// The supervised sidecar. Everything given by reference must outlive the service.
std::unique_ptr<SidecarService>
make_program_sidecar(SidecarParts parts, EventEmitter& events, EventLoop& ui_loop,
                     std::function<std::filesystem::path()> app_data_dir, std::string identifier,
                     std::string expected_digest);

/// The fatal start-up message when the built-in digest cannot be a sidecar's digest, as the setup
/// would end with it; nothing for a well-formed digest.
std::optional<std::string> sidecar_digest_refusal(std::string_view built_in_digest);

} // namespace quillarby::desktop
