/*
 * Adapts the platform's facts about the running program to what the sidecar supervisor asks for,
 * and builds that supervisor. Facts are looked up on each call, not cached, and a failed lookup is
 * passed on as its error. The digest check here needs no supervisor, so it can run before a host
 * exists.
 */
#include "program_sidecar.h"

#include "setup.h"
#include "sidecar/background_started_sidecar.h"
#include "sidecar/sidecar_digest.h"
#include "stop_program.h"

#include <utility>

namespace quillarby::desktop {
namespace {

// Going through `std::u8string` makes the path decode the bytes as UTF-8. A plain `std::string`
// would be read in the platform's narrow encoding, which on Windows can garble non-ASCII names.
std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

ProgramSidecarHost::ProgramSidecarHost(ProgramFacts facts,
                                       std::function<std::filesystem::path()> app_data_dir,
                                       std::string identifier)
    : facts_(std::move(facts)), app_data_dir_(std::move(app_data_dir)),
      identifier_(std::move(identifier)) {}

Result<std::filesystem::path> ProgramSidecarHost::desktop_executable() const {
    return facts_.executable();
}

std::filesystem::path ProgramSidecarHost::app_data_dir() const {
    return app_data_dir_();
}

Result<std::filesystem::path> ProgramSidecarHost::resource_dir() const {
    // `map` runs the lambda on success alone: an executable at /opt/app/host gives /opt/app, while
    // an error passes through unchanged.
    return facts_.executable().map(
        [](const std::filesystem::path& executable) { return executable.parent_path(); });
}

Result<std::filesystem::path> ProgramSidecarHost::local_data_dir() const {
    return facts_.local_app_data_folder().map([this](const std::filesystem::path& folder) {
        return folder / path_from_utf8(identifier_);
    });
}

std::uint32_t ProgramSidecarHost::process_id() const {
    return facts_.process_id();
}

std::unique_ptr<SidecarService>
make_program_sidecar(SidecarParts parts, EventEmitter& events, EventLoop& ui_loop,
                     std::function<std::filesystem::path()> app_data_dir, std::string identifier,
                     std::string expected_digest) {
    return std::make_unique<sidecar::BackgroundStartedSidecar>(
        std::make_unique<ProgramSidecarHost>(std::move(parts.facts), std::move(app_data_dir),
                                             std::move(identifier)),
        std::move(parts.launcher), events, std::move(expected_digest),
        [&ui_loop](std::string message) {
            // Posting moves the stop to the UI loop's thread, whichever thread reports the
            // failure. The task owns the message because the callback may return before the task
            // runs; `ui_loop` is held by reference.
            ui_loop.post([message = std::move(message)] { stop_program(message); });
        });
}

std::optional<std::string> sidecar_digest_refusal(std::string_view built_in_digest) {
    if (sidecar::is_valid_digest_text(built_in_digest)) {
        return std::nullopt;
    }
    return setup_hook_failure_message(sidecar::kMissingDigestMessage);
}

} // namespace quillarby::desktop
