// Entry of the Quillarby Plugin Host console program.

#include "run_driver.h"
#include "wide_text.h"
#include "win32_host_platform.h"

#include <vector>
// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

int main() {
    using namespace quillarby::plugin_host;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::u16string> tokens;
    for (int i = 1; arguments != nullptr && i < count; ++i) {
        tokens.push_back(from_wide(arguments[i]));
    }
    if (arguments != nullptr) {
        LocalFree(arguments);
    }
    Win32HostPlatform platform;
    Win32FormatRuns runs;
    return run_plugin_host(tokens, platform, runs);
}
