// The system's file dialogs driven as a user would: a helper thread waits for the dialog window
// (found by the request's title) and answers it with OK or Cancel; the page's callback must run
// once with the chosen path, or with nothing when cancelled.

#include "utf16_text.h"
#include "win32_file_dialogs.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace quillarby::desktop::windows_host {
namespace {

class RecordingLog final : public DiagnosticLog {
public:
    void line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

/// Waits on its own thread for a top-level window titled `title` and sends it `command` (IDOK
/// or IDCANCEL) as its button would. A dialog that the command does not close is cancelled
/// after a while, so that a fault fails the test rather than hanging it.
class DialogAnswerer {
public:
    DialogAnswerer(std::wstring title, WPARAM command)
        : thread_([this, title = std::move(title), command] { answer(title, command); }) {}
    ~DialogAnswerer() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    /// Waits for the helper: true when the dialog showed and the command closed it.
    bool answered() {
        thread_.join();
        return answered_;
    }

private:
    void answer(const std::wstring& title, WPARAM command) {
        // Polls every 20 ms: up to a minute for the dialog to show, 10 s for it to close.
        HWND dialog = nullptr;
        for (int attempt = 0; attempt < 3000 && dialog == nullptr; ++attempt) {
            dialog = FindWindowW(nullptr, title.c_str());
            if (dialog == nullptr) {
                Sleep(20);
            }
        }
        if (dialog == nullptr) {
            return;
        }
        PostMessageW(dialog, WM_COMMAND, command, 0);
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (!IsWindow(dialog)) {
                answered_ = true;
                return;
            }
            Sleep(20);
        }
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }

    std::atomic<bool> answered_{false};
    std::thread thread_;
};

class Win32FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quillarby-dialog-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    /// Shows the dialog, answered with `command`; the chosen paths, counting the callbacks.
    std::optional<std::vector<std::string>> show(const FileDialogRequest& request, WPARAM command) {
        int calls = 0;
        std::optional<std::vector<std::string>> chosen;
        {
            DialogAnswerer answerer(wide_from_utf8(request.title), command);
            dialogs_.show_file_dialog("main", request,
                                      [&](std::optional<std::vector<std::string>> paths) {
                                          ++calls;
                                          chosen = std::move(paths);
                                      });
            EXPECT_TRUE(answerer.answered());
        }
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
        return chosen;
    }

    std::filesystem::path folder_;
    RecordingLog log_;
    Win32FileDialogs dialogs_{[](std::string_view) -> HWND { return nullptr; }, log_};
};

TEST_F(Win32FileDialogsTest, SavingAnswersTheProposedNameInTheStartFolder) {
    FileDialogRequest request;
    request.kind = FileDialogKind::save;
    request.title = "Export learning data (test)";
    request.default_path = (folder_ / "take.qblearn").string();
    request.filters = {{"Learning data", {"qblearn"}}};
    const auto chosen = show(request, IDOK);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->size(), 1u);
    EXPECT_EQ(std::filesystem::path((*chosen)[0]), folder_ / "take.qblearn");
}

TEST_F(Win32FileDialogsTest, ACancelledDialogAnswersNothing) {
    for (const auto kind :
         {FileDialogKind::open_files, FileDialogKind::open_folders, FileDialogKind::save}) {
        FileDialogRequest request;
        request.kind = kind;
        request.title = "Cancelled dialog " + std::to_string(static_cast<int>(kind));
        request.default_path = folder_.string();
        EXPECT_EQ(show(request, IDCANCEL), std::nullopt) << request.title;
    }
}

} // namespace
} // namespace quillarby::desktop::windows_host
