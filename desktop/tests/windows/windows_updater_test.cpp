// The Windows updater against the updater's local HTTPS test servers (run beside wine by
// with_update_test_server.sh): a check over WinHTTP finds the release, its package downloads
// into a private folder with its signature checked on the way, stays pinned against change while
// it waits, and the install starts that very file without arguments; a package whose bytes do
// not match its signature is refused with nothing left and nothing started. The package is a
// small program of ours (update_package_probe.cpp) signed at run time by the fixtures' signer
// with a throw-away key.

#include "../updater/test_base64.h"
#include "local_https_servers.h"
#include "updater_service.h"
#include "win32_update_installer.h"
#include "win32_user_security.h"
#include "winhttp_update_transport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <objbase.h>
#include <optional>
#include <thread>
#include <windows.h>

// After windows.h, which they build on.
#include <aclapi.h>
#include <sddl.h>

namespace quillarby::desktop::windows_host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::file_text;
using testing::TrustedAuthority;
using testing::variable;

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a program to its end; its exit code.
DWORD run(const std::wstring& command_line) {
    std::wstring line = command_line;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return static_cast<DWORD>(-1);
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::wstring wide(const std::string& text) {
    return fs::u8path(text).wstring();
}

// The package folders the updater made in `folder`.
std::vector<fs::path> package_folders(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        found.push_back(entry.path());
    }
    return found;
}

// The SIDs (text form) that the folder's access list admits; nothing when it cannot be read.
std::optional<std::vector<std::wstring>> admitted_by(const fs::path& folder) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::optional<std::vector<std::wstring>> admitted;
    if (list != nullptr) {
        admitted.emplace();
        for (DWORD i = 0; i < list->AceCount; ++i) {
            void* entry = nullptr;
            if (GetAce(list, i, &entry) &&
                static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
                wchar_t* text = nullptr;
                ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart, &text);
                admitted->push_back(text != nullptr ? text : L"?");
                LocalFree(text);
            }
        }
    }
    LocalFree(descriptor);
    return admitted;
}

// What the package probe wrote once it ran (empty after 30 s).
std::string probe_report(const fs::path& marker) {
    for (int i = 0; i < 300; ++i) {
        const std::string report = file_text(marker.string());
        if (std::count(report.begin(), report.end(), '\n') >= 2) {
            return report;
        }
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

// An installer that asks for an administrator's rights starts through the shell, from the task's
// thread that installs: one without COM (the shell gets COM for the call and it goes again) and
// one that has COM of another kind (which it keeps). The prompt's owner is the given window.
TEST(ShellStart, StartsFromAThreadWithOrWithoutComAndLeavesItsComAsItWas) {
    const fs::path probe = fs::u8path(variable("QUILLARBY_UPDATE_PACKAGE_PROBE"));
    ASSERT_TRUE(fs::is_regular_file(probe)) << probe;
    const fs::path marker = fs::temp_directory_path() /
                            ("quillarby-shell-start-" + std::to_string(GetCurrentProcessId()));
    SetEnvironmentVariableW(L"QUILLARBY_UPDATE_PACKAGE_MARKER", marker.c_str());
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    struct Case {
        const char* name;
        std::optional<DWORD> com_before;
        HRESULT apartment_after;
        APTTYPE type_after;
    };
    const Case cases[] = {
        {"without COM", std::nullopt, CO_E_NOTINITIALIZED, APTTYPE_CURRENT},
        {"multi-threaded COM", COINIT_MULTITHREADED, S_OK, APTTYPE_MTA},
    };
    for (const Case& c : cases) {
        fs::remove(marker);
        Result<> started = failure("not run");
        HRESULT apartment = E_FAIL;
        APTTYPE type = APTTYPE_CURRENT;
        std::thread([&] {
            if (c.com_before) {
                CoInitializeEx(nullptr, *c.com_before);
            }
            started = start_through_shell(probe, probe.parent_path(), owner);
            APTTYPEQUALIFIER qualifier{};
            apartment = CoGetApartmentType(&type, &qualifier);
            if (c.com_before) {
                CoUninitialize();
            }
        }).join();
        ASSERT_TRUE(started) << c.name << ": " << started.error();
        EXPECT_EQ(apartment, c.apartment_after) << c.name;
        if (SUCCEEDED(c.apartment_after)) {
            EXPECT_EQ(type, c.type_after) << c.name;
        }
        const std::string report = probe_report(marker);
        ASSERT_FALSE(report.empty()) << c.name << ": the program did not start";
        EXPECT_EQ(fs::u8path(report.substr(0, report.find('\n'))), probe) << c.name;
        EXPECT_EQ(report.substr(report.find('\n') + 1), "1\n") << c.name;
    }
    DestroyWindow(owner);
    fs::remove(marker);
}

// The release the test's manifests offer; its packages are signed for it.
constexpr const char* kRelease = "0.1.8-beta.1";

class WindowsUpdater : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(variable("QUILLARBY_TEST_SERVER_PORTS").empty())
            << "run through with_update_test_server.sh";
        const std::string served = variable("QUILLARBY_TEST_SERVE_DIR");
        package = file_text(variable("QUILLARBY_UPDATE_PACKAGE_PROBE"));
        ASSERT_FALSE(package.empty());
        write_file(served + "/package.exe", package);
        // The tampered package is signed as the genuine one (the trusted comment names its own
        // file and the release) and changed afterwards: only its bytes fail the signature.
        write_file(served + "/tampered.exe", package);
        // The signer makes a throw-away key and signs both packages with it for the release.
        ASSERT_EQ(run(L"\"" + wide(variable("QUILLARBY_MINISIGN_SIGNER")) +
                      L"\" --prehashed-only --release " + wide(kRelease) + L" \"" +
                      wide(served + "/key.pub") + L"\" \"" + wide(served + "/package.exe") +
                      L"\" \"" + wide(served + "/tampered.exe") + L"\""),
                  0u);
        public_key = file_text(served + "/key.pub");
        std::string tampered = package;
        tampered[tampered.size() / 2] ^= 0x20;
        write_file(served + "/tampered.exe", tampered);

        const auto ports = nlohmann::json::parse(variable("QUILLARBY_TEST_SERVER_PORTS"));
        origin = "https://localhost:" + std::to_string(ports.at("main").get<int>());
        for (const auto& [manifest, file] :
             {std::pair{"windows-x86_64.json", "package.exe"}, {"tampered.json", "tampered.exe"}}) {
            const std::string signature = file_text(served + "/" + file + ".minisig");
            ASSERT_FALSE(public_key.empty() || signature.empty()) << file;
            write_file(
                served + "/beta/updates/" + manifest,
                nlohmann::json{{"version", kRelease},
                               {"notes", "Fixes"},
                               {"pub_date", "2026-12-01T10:00:00Z"},
                               {"platforms",
                                {{"windows-x86_64",
                                  {{"url", origin + "/" + file},
                                   {"signature", updater::testing::encode_base64(signature)}}}}}}
                    .dump());
        }
    }

    void SetUp() override {
        authority_ = std::make_unique<TrustedAuthority>(variable("QUILLARBY_TEST_CA"));
        ASSERT_TRUE(authority_->trusted());
        folder_ = fs::temp_directory_path() /
                  ("quillarby-updates-" + std::to_string(GetCurrentProcessId()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        marker_ = folder_.parent_path() / (folder_.filename().string() + ".started");
        fs::remove(marker_);
        SetEnvironmentVariableW(L"QUILLARBY_UPDATE_PACKAGE_MARKER", marker_.c_str());
    }
    void TearDown() override {
        std::error_code ignored;
        // The started package may still be ending.
        for (int i = 0; i < 50 && fs::exists(folder_, ignored); ++i) {
            fs::remove_all(folder_, ignored);
            if (fs::exists(folder_, ignored)) {
                std::this_thread::sleep_for(100ms);
            }
        }
        fs::remove(marker_, ignored);
    }

    std::shared_ptr<updater::UpdaterService> service(const std::string& manifest) {
        const nlohmann::json setting{{"endpoints", {origin + "/beta/updates/" + manifest}},
                                     {"pubkey", updater::testing::encode_base64(public_key)}};
        return std::make_shared<updater::UpdaterService>(
            updater::read_updater_settings(setting, "windows-x86_64",
                                           SemVer{0, 1, 7, "beta.2", ""}),
            make_winhttp_update_transport(), std::make_shared<Win32PackageFiles>(folder_));
    }

    /// What the started package wrote, once it has (empty after 30 s).
    std::string started_package_report() const {
        for (int i = 0; i < 300; ++i) {
            const std::string report = file_text(marker_.string());
            if (report.find('\n', report.find('\n') + 1) != std::string::npos) {
                return report;
            }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    static inline std::string package;
    static inline std::string public_key;
    static inline std::string origin;
    std::unique_ptr<TrustedAuthority> authority_;
    fs::path folder_;
    fs::path marker_;
};

TEST_F(WindowsUpdater, CheckDownloadAndInstallStartTheVerifiedPackage) {
    const auto updater = service("windows-x86_64.json");
    const auto offered = updater->check(30s);
    ASSERT_TRUE(offered) << offered.error();
    ASSERT_TRUE(*offered);
    EXPECT_EQ((*offered)->version, "0.1.8-beta.1");

    std::vector<nlohmann::json> events;
    std::uint64_t received = 0;
    const auto downloaded =
        updater->download((*offered)->rid, 60s, [&](const nlohmann::json& event) {
            events.push_back(event);
            if (event["event"] == "Progress") {
                received += event["data"]["chunkLength"].get<std::uint64_t>();
            }
        });
    ASSERT_TRUE(downloaded) << downloaded.error();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["event"], "Started");
    EXPECT_EQ(events.front()["data"]["contentLength"], package.size());
    EXPECT_EQ(events.back()["event"], "Finished");
    EXPECT_EQ(received, package.size());

    // The verified package waits in a fresh folder of the updater's own, pinned: it can be read
    // but neither written, renamed nor deleted.
    const auto folders = package_folders(folder_);
    ASSERT_EQ(folders.size(), 1u);
    const fs::path waiting = folders[0] / "quillarby-update.exe";
    EXPECT_EQ(file_text(waiting.string()), package);
    // Only the user (and the system itself, which wine names for a folder of the user's alone).
    const auto admitted = admitted_by(folders[0]);
    ASSERT_TRUE(admitted);
    EXPECT_THAT(*admitted, ::testing::Contains(current_user_sid().value()));
    EXPECT_THAT(*admitted,
                ::testing::Each(::testing::AnyOf(current_user_sid().value(), L"S-1-5-18")));
    EXPECT_EQ(CreateFileW(waiting.c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(waiting.c_str()));
    EXPECT_FALSE(MoveFileW(waiting.c_str(), (folders[0] / "other.exe").c_str()));

    const auto installed = updater->install((*offered)->rid);
    ASSERT_TRUE(installed) << installed.error();
    const std::string report = started_package_report();
    ASSERT_FALSE(report.empty()) << "the package did not start";
    // The very file that was verified ran, without arguments.
    EXPECT_EQ(fs::u8path(report.substr(0, report.find('\n'))), waiting);
    EXPECT_EQ(report.substr(report.find('\n') + 1), "1\n");
}

TEST_F(WindowsUpdater, APackageThatFailsItsSignatureLeavesNothingAndStartsNothing) {
    const auto updater = service("tampered.json");
    const auto offered = updater->check(30s);
    ASSERT_TRUE(offered && *offered);
    const auto downloaded = updater->download((*offered)->rid, 60s, [](const nlohmann::json&) {});
    EXPECT_FALSE(downloaded);
    EXPECT_FALSE(updater->install((*offered)->rid));
    EXPECT_TRUE(package_folders(folder_).empty());
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(fs::exists(marker_));
}

TEST_F(WindowsUpdater, LeftoversOfAnEarlierRunAreRemovedAtStart) {
    write_file(folder_ / "package-0123456789abcdef" / "quillarby-update.exe", "left over");
    write_file(folder_ / "notes.txt", "not ours");
    Win32PackageFiles files(folder_);
    EXPECT_EQ(package_folders(folder_), std::vector<fs::path>{folder_ / "notes.txt"});
}

} // namespace
} // namespace quillarby::desktop::windows_host
