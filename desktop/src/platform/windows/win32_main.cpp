// Process entry of quillarby_desktop on Windows (a GUI-subsystem program): per-monitor DPI
// awareness, fatal errors shown to the user, then the program's start-up (windows_host.h).

#include "sidecar/built_in_digest.h"
#include "utf16_text.h"
#include "win32_fatal_notice.h"
#include "windows_host.h"

#include <string>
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

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Sizes and positions are physical pixels of each monitor.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    windows_host::install_fatal_notice();
#ifdef QUILLARBY_TEST_BUILD
    constexpr bool test_build = true;
#else
    constexpr bool test_build = false;
#endif
    return windows_host::run(command_line(), sidecar::built_in_sidecar_digest(), test_build);
}
