// The program where the web-view runtime is installed but cannot make a web view (a stand-in of
// its client library, webview_runtime_stand_in.cpp, where the installed runtime's lies): start-up
// stops with "Failed to setup app: …" shown to the user in a message box (the program was
// started without a standard error, as from the shell) and the exit code 101, instead of going
// on with an empty window. Every window's web view fails, each answered later as the runtime
// does: the first failure's message stays until the user has closed it. Runs in a wine prefix of
// its own (the installed runtime is the prefix's), made by with_private_wine_prefix.sh; the
// program and the stand-in come from CTest.

#include "utf16_text.h"
#include "win32_handle.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <string>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

namespace fs = std::filesystem;

// Where the runtime's update client reports the installed version, for the user alone.
constexpr wchar_t kClientKeyUser[] =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kVersion[] = L"120.0.2210.91";
// A bound against a hanging run, not a speed goal.
constexpr DWORD kSafetyWaitMs = 90000;

fs::path variable_path(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? fs::u8path(value) : fs::path();
}

fs::path local_app_data() {
    wchar_t* raw = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw))) {
        folder = raw;
    }
    CoTaskMemFree(raw);
    return folder;
}

struct Dialog {
    HWND window = nullptr;
    DWORD process = 0;
};

BOOL CALLBACK find_dialog(HWND window, LPARAM found) {
    auto* dialog = reinterpret_cast<Dialog*>(found);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    if (owner == dialog->process && std::wstring(class_name) == L"#32770" &&
        IsWindowVisible(window)) {
        dialog->window = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collect_text(HWND child, LPARAM texts) {
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(utf8_from_wide(text));
    return TRUE;
}

class BrokenWebViewRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = variable_path("QUILLARBY_DESKTOP_EXE");
        const fs::path stand_in = variable_path("QUILLARBY_WEBVIEW_STAND_IN");
        ASSERT_TRUE(fs::is_regular_file(program_)) << program_;
        ASSERT_TRUE(fs::is_regular_file(stand_in)) << stand_in;
        // Installed for this user: the reported version and its folder, with the browser's
        // program and the client library where the runtime keeps them.
        runtime_ = local_app_data() / L"Microsoft" / L"EdgeWebView" / L"Application" / kVersion;
        fs::create_directories(runtime_ / L"EBWebView" / L"x64");
        fs::copy_file(stand_in, runtime_ / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll",
                      fs::copy_options::overwrite_existing);
        HANDLE browser = CreateFileW((runtime_ / L"msedgewebview2.exe").c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(browser, INVALID_HANDLE_VALUE);
        CloseHandle(browser);
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kClientKeyUser, L"pv", REG_SZ, kVersion,
                                  static_cast<DWORD>(sizeof kVersion)),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegDeleteKeyW(HKEY_CURRENT_USER, kClientKeyUser);
        std::error_code ignored;
        fs::remove_all(runtime_.parent_path(), ignored);
    }

    fs::path program_;
    fs::path runtime_;
};

TEST_F(BrokenWebViewRuntime, StartUpStopsWithTheFailureShownToTheUser) {
    // Started as from the shell: no standard error to write to.
    std::wstring command = L"\"" + program_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started));
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);

    Dialog dialog{nullptr, started.dwProcessId};
    for (DWORD waited = 0; dialog.window == nullptr && waited < kSafetyWaitMs; waited += 50) {
        if (WaitForSingleObject(process.get(), 50) == WAIT_OBJECT_0) {
            break;
        }
        EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&dialog));
    }
    ASSERT_NE(dialog.window, nullptr) << "the program showed no message";
    std::vector<std::string> texts;
    EnumChildWindows(dialog.window, collect_text, reinterpret_cast<LPARAM>(&texts));
    const std::string expected =
        "Failed to setup app: window main: Unable to create the web view: ";
    const auto shown = std::find_if(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.starts_with(expected);
    });
    ASSERT_NE(shown, texts.end()) << ::testing::PrintToString(texts);
    EXPECT_TRUE(shown->ends_with(")")) << *shown;

    // The program ends once the user has closed the message.
    PostMessageW(dialog.window, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(process.get(), kSafetyWaitMs), WAIT_OBJECT_0);
    DWORD exit_code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process.get(), &exit_code));
    EXPECT_EQ(exit_code, 101u);
}

} // namespace
} // namespace quillarby::desktop::windows_host
