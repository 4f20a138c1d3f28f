// Process entry of quillarby_desktop on Windows (a GUI-subsystem program): builds the application
// context on the 8 MiB context thread, hands a second launch over to the running instance, and
// then needs the web-view windows, which this build does not have yet.

#include "app_context.h"
#include "assets/asset_provider.h"
#include "assets/embedded_assets.h"
#include "stop_program.h"
#include "utf16_text.h"
#include "web_view_placeholder.h"
#include "win32_single_instance.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace {

using namespace quillarby::desktop;

std::vector<std::string> command_line() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> texts;
    for (int i = 0; arguments != nullptr && i < count; ++i) {
        texts.push_back(windows_host::utf8_from_wide(arguments[i]));
    }
    LocalFree(arguments);
    return texts;
}

std::string working_directory() {
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    return error ? std::string() : windows_host::utf8_from_wide(path.wstring());
}

int run() {
    const EmbeddedAssetTable table = embedded_asset_table();
    AppContext context = build_app_context_on_thread(
        [table] { return build_app_context(std::make_shared<const AssetProvider>(table)); });

    // A second launch ends here, before any window.
    auto claim = windows_host::Win32SingleInstance::claim(
        context.config.identifier, HandOff{command_line(), working_directory()});
    if (!claim) {
        stop_program("error while running application: " + claim.error());
    }
    if (std::holds_alternative<windows_host::Win32SingleInstance::HandedOver>(*claim)) {
        return 0;
    }
    windows_host::fail_without_web_view();
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return run();
}
