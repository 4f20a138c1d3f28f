// A console program that the process launcher's tests start as a child. What it does is chosen
// by QUILLARBY_PROBE_ACTION in its environment:
//   (absent)    prints each of its environment entries in order ("ENV " + entry), two lines on
//               standard error, a last line without a line end, and exits with code 7
//   tree        starts a grandchild (itself, as "grandchild"), prints "child <id>" and
//               "grandchild <id>", and waits for the grandchild
//   orphan      as tree, but exits with code 3 at once, leaving the grandchild running with the
//               output pipes
//   stdin       reads standard input to its end, prints "stdin ended" and exits with code 0
//   ready       starts a grandchild, prints the sidecar's ready line, and waits for the grandchild
//   grandchild  waits for ever
//   hotkey      holds the system-wide hot key Control+Alt+F10, prints "held", and lets it go when
//               its standard input ends

#include <string>
#include <string_view>
#include <windows.h>

namespace {

void write_to(DWORD stream, std::string_view text) {
    const HANDLE handle = GetStdHandle(stream);
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            return;
        }
        text.remove_prefix(written);
    }
}

std::string utf8(std::wstring_view wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

std::wstring action() {
    std::wstring value(64, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"QUILLARBY_PROBE_ACTION", value.data(),
                                                 static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

int report_environment() {
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0';) {
        const std::wstring_view text(entry);
        write_to(STD_OUTPUT_HANDLE, "ENV " + utf8(text) + "\n");
        entry += text.size() + 1;
    }
    FreeEnvironmentStringsW(block);
    write_to(STD_ERROR_HANDLE, "first error line\n");
    write_to(STD_ERROR_HANDLE, "second error line\r\n");
    write_to(STD_OUTPUT_HANDLE, "no line end");
    return 7;
}

/// Starts this program again as the grandchild; it inherits the standard streams.
HANDLE start_grandchild() {
    std::wstring path(MAX_PATH * 4, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    SetEnvironmentVariableW(L"QUILLARBY_PROBE_ACTION", L"grandchild");
    std::wstring command_line = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &created)) {
        write_to(STD_ERROR_HANDLE, "the grandchild could not be started\n");
        ExitProcess(90);
    }
    CloseHandle(created.hThread);
    write_to(STD_OUTPUT_HANDLE, "child " + std::to_string(GetCurrentProcessId()) + "\n");
    write_to(STD_OUTPUT_HANDLE, "grandchild " + std::to_string(created.dwProcessId) + "\n");
    return created.hProcess;
}

int read_input_to_end() {
    char buffer[256];
    DWORD count = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &count, nullptr) &&
           count > 0) {
    }
    write_to(STD_OUTPUT_HANDLE, "stdin ended\n");
    return 0;
}

int hold_hot_key() {
    if (!RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, VK_F10)) {
        write_to(STD_ERROR_HANDLE, "the hot key could not be registered\n");
        return 91;
    }
    write_to(STD_OUTPUT_HANDLE, "held\n");
    read_input_to_end();
    UnregisterHotKey(nullptr, 1);
    return 0;
}

} // namespace

int wmain() {
    const std::wstring chosen = action();
    if (chosen.empty()) {
        return report_environment();
    }
    if (chosen == L"tree" || chosen == L"orphan" || chosen == L"ready") {
        const HANDLE grandchild = start_grandchild();
        if (chosen == L"orphan") {
            return 3;
        }
        if (chosen == L"ready") {
            write_to(STD_OUTPUT_HANDLE, "VX_SIDECAR_READY port=4321 token=probe-token\n");
        }
        WaitForSingleObject(grandchild, INFINITE);
        return 0;
    }
    if (chosen == L"stdin") {
        return read_input_to_end();
    }
    if (chosen == L"hotkey") {
        return hold_hot_key();
    }
    if (chosen == L"grandchild") {
        Sleep(INFINITE);
    }
    return 64;
}
