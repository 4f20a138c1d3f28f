// Test launcher: starts the plug-in host on a desktop of its own, as the sidecar does, and ends
// with the host's exit code.
//
// Usage: capture_launcher.exe DESKTOP HOST.exe [HOST ARGUMENTS...]
//   DESKTOP "private" creates "QuillarbyCapture_<launcher pid>"; "inherit" starts the host on the
//   launcher's own desktop; any other text creates a desktop of exactly that name.

#include <cstdio>
#include <string>
// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

namespace {

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quote_argument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t unit : argument) {
        if (unit == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(unit == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += unit;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

} // namespace

int main() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3) {
        std::fprintf(stderr, "usage: capture_launcher DESKTOP HOST.exe [ARGS...]\n");
        return 64;
    }
    const std::wstring desktop_choice = arguments[1];
    std::wstring command_line;
    for (int i = 2; i < count; ++i) {
        command_line += (i > 2 ? L" " : L"") + quote_argument(arguments[i]);
    }

    std::wstring desktop_name;
    HDESK desktop = nullptr;
    if (desktop_choice != L"inherit") {
        desktop_name = desktop_choice == L"private"
                           ? L"QuillarbyCapture_" + std::to_wstring(GetCurrentProcessId())
                           : desktop_choice;
        desktop = CreateDesktopW(desktop_name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        if (desktop == nullptr) {
            std::fprintf(stderr, "capture_launcher: CreateDesktopW failed (%lu)\n", GetLastError());
            return 65;
        }
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop_name.empty() ? nullptr : desktop_name.data();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(arguments[2], command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::fprintf(stderr, "capture_launcher: CreateProcessW failed (%lu)\n", GetLastError());
        return 66;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (desktop != nullptr) {
        CloseDesktop(desktop);
    }
    LocalFree(arguments);
    return static_cast<int>(exit_code);
}
