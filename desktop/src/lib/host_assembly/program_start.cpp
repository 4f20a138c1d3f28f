#include "program_start.h"

#include "assets/asset_provider.h"
#include "program_sidecar.h"
#include "stop_program.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace quillarby::desktop {

std::string working_directory_text() {
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    if (error) {
        return std::string();
    }
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

int run_program(ProgramPlatform& platform, EmbeddedAssetTable table,
                std::vector<std::string> command_line, std::string_view sidecar_digest) {
    // The embedded table: references to constant data; the context owns its provider.
    AppContext context = build_app_context_on_thread(
        [table] { return build_app_context(std::make_shared<const AssetProvider>(table)); });

    // A second launch ends here, before it opens the display or any window.
    auto claimed = platform.claim_instance(
        context, HandOff{std::move(command_line), working_directory_text()});
    if (!claimed) {
        stop_program("error while running application: " + claimed.error());
    }
    if (!*claimed) {
        return 0;
    }
    // Every page needs the sidecar: a build that cannot check one ends here, before any window.
    if (const auto refusal = sidecar_digest_refusal(sidecar_digest)) {
        stop_program(*refusal);
    }
    if (auto prepared = platform.prepare(); !prepared) {
        stop_program(prepared.error());
    }
    return platform.run_host(std::move(context));
}

} // namespace quillarby::desktop
