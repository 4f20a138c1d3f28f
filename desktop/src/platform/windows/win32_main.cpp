// Process entry of quillarby_desktop on Windows (a GUI-subsystem program): builds the application
// context on the 8 MiB context thread, hands a second launch over to the running instance, finds
// the web-view runtime (without it start-up ends before any window) and runs the host.

#include "app_context.h"
#include "assets/asset_provider.h"
#include "assets/embedded_assets.h"
#include "stop_program.h"
#include "utf16_text.h"
#include "webview/runtime_locator.h"
#include "win32_single_instance.h"
#include "windows_host.h"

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
    // No window can show a page without the runtime: end start-up here, naming it.
    auto runtime = webview::locate_webview_runtime();
    if (!runtime) {
        stop_program(runtime.error());
    }
    return windows_host::run_host(
        std::move(context),
        std::move(std::get<windows_host::Win32SingleInstance::Primary>(*claim).instance), *runtime);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Sizes and positions are physical pixels of each monitor.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    return run();
}
