// The supervisor service on Windows, with child_probe.exe placed beside the test program as
// quillarby-sidecar.exe.

#include "process_probe.h"
#include "program_sidecar.h"
#include "sidecar/sidecar_digest.h"
#include "stop_program.h"
#include "win32_process.h"
#include "windows_sidecar.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

namespace quillarby::desktop::windows_host {
namespace {

constexpr std::chrono::milliseconds safety_wait{safety_wait_ms};

// Keeps event names and drops their payloads. A broadcast is stored under its bare name and a
// targeted event as "label:event", so waiting for "sidecar-ready" is satisfied only by the
// broadcast.
class RecordingEmitter final : public EventEmitter {
public:
    void emit_all(std::string_view event, const nlohmann::json&) override {
        const std::lock_guard lock(mutex_);
        events_.emplace_back(event);
        changed_.notify_all();
    }
    void emit_to(std::string_view label, std::string_view event, const nlohmann::json&) override {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::string(label) + ":" + std::string(event));
        changed_.notify_all();
    }
    // Searches everything recorded so far, so an event that came before the call counts too.
    // Nothing is removed: a second wait for the same name returns at once.
    bool wait_for(const std::string& event) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(
            lock, safety_wait, [&] { return std::ranges::find(events_, event) != events_.end(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

/// The UI thread's loop as the service sees it: posted work waits here for the test to run it.
class PostedWork final : public EventLoop {
public:
    void post(std::function<void()> task) override {
        const std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
        changed_.notify_all();
    }
    // The service is expected to use only post(); a timer or an exit request fails the test at the
    // point of the call.
    TimerId start_timer(std::chrono::milliseconds, bool, std::function<void()>) override {
        ADD_FAILURE() << "the sidecar service starts no timer";
        return 0;
    }
    void cancel_timer(TimerId) override {}
    void request_exit(int) override { ADD_FAILURE() << "the sidecar service ends no loop"; }

    // Hands out the oldest task without running it, or nothing when the time runs out. The lock is
    // released on return, so the caller can run a task that itself posts more work.
    std::optional<std::function<void()>> wait_for_work() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, safety_wait, [this] { return !posted_.empty(); })) {
            return std::nullopt;
        }
        auto task = std::move(posted_.front());
        posted_.pop_front();
        return task;
    }
    std::size_t waiting() {
        const std::lock_guard lock(mutex_);
        return posted_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> posted_;
};

std::filesystem::path sidecar_beside_tests() {
    return current_executable().value().parent_path() / L"quillarby-sidecar.exe";
}

// Computes the digest from the file actually placed beside the tests, so it matches whatever probe
// was built. The result is empty when the file cannot be opened or hashed.
std::string digest_of(const std::filesystem::path& path) {
    Win32ProcessLauncher launcher;
    auto file = launcher.open_executable(path);
    EXPECT_TRUE(file.has_value()) << file.error();
    return file.has_value() ? sidecar::sha256_hex(*file.value()).value_or("") : "";
}

/// The running processes whose parent is `parent` and whose program file is named `program`.
std::vector<DWORD> children_of(DWORD parent, std::wstring_view program) {
    std::vector<DWORD> children;
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the entry's size is set before the call.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        // The name is compared without regard to case. Its length is passed explicitly because a
        // string view need not end in a null, while -1 marks the entry's own name as
        // null-terminated.
        if (entry.th32ParentProcessID == parent &&
            CompareStringOrdinal(entry.szExeFile, -1, program.data(),
                                 static_cast<int>(program.size()), TRUE) == CSTR_EQUAL) {
            children.push_back(entry.th32ProcessID);
        }
    }
    return children;
}

// The tests hold the service in a local variable, so it is destroyed before the folder, emitter
// and loop that it was given.
class WindowsSidecarTest : public ::testing::Test {
protected:
    TemporaryFolder folder{L"quillarby-sidecar-test"};
    RecordingEmitter emitter;
    PostedWork ui_loop;

    std::unique_ptr<SidecarService> make_service(std::string digest) {
        return make_program_sidecar(
            windows_sidecar_parts(), emitter, ui_loop, [this] { return folder.path(); },
            "com.quillarby.desktop.test", std::move(digest));
    }
};

TEST_F(WindowsSidecarTest, StartsTheSidecarBesideTheProgramAndStopsItsWholeTree) {
    // Set before the start, because a child process receives its environment when it is created.
    const ScopedVariable action(L"QUILLARBY_PROBE_ACTION", L"ready");
    auto service = make_service(digest_of(sidecar_beside_tests()));

    ASSERT_TRUE(service->start().has_value());
    // A successful start() only means that the start is under way; the endpoint is read after this
    // event has arrived.
    ASSERT_TRUE(emitter.wait_for("sidecar-ready"));
    EXPECT_EQ(service->endpoint(), (SidecarEndpoint{4321, "probe-token"}));

    // The probe started its grandchild before it announced itself.
    const std::vector<DWORD> sidecars =
        children_of(GetCurrentProcessId(), L"quillarby-sidecar.exe");
    // The count is asserted before front() is used, which is undefined on an empty vector.
    ASSERT_EQ(sidecars.size(), 1U);
    const std::vector<DWORD> grandchildren =
        children_of(sidecars.front(), L"quillarby-sidecar.exe");
    ASSERT_EQ(grandchildren.size(), 1U);
    // The handles are opened while both processes still run. A process ID can be reused after its
    // process ends, but an open handle keeps referring to the same process. SYNCHRONIZE is the
    // right needed to wait on it.
    const UniqueHandle sidecar(OpenProcess(SYNCHRONIZE, FALSE, sidecars.front()));
    const UniqueHandle grandchild(OpenProcess(SYNCHRONIZE, FALSE, grandchildren.front()));
    ASSERT_TRUE(sidecar && grandchild);

    service->shutdown();

    EXPECT_TRUE(has_ended(sidecar.get()));
    EXPECT_TRUE(has_ended(grandchild.get()));
    EXPECT_EQ(service->endpoint(), std::nullopt);
    EXPECT_TRUE(emitter.wait_for("sidecar-exited"));
    // A requested shutdown posts nothing to the UI thread, unlike the failed starts below, whose
    // posted task stops the program.
    EXPECT_EQ(ui_loop.waiting(), 0U);
}

TEST_F(WindowsSidecarTest, AFailedStartStopsTheProgramOnTheUiThread) {
    struct Case {
        std::string digest;
        std::string error;
    };
    // A build without a digest has no sidecar-less fallback: its start fails like any other.
    const std::vector<Case> cases{
        {std::string(64, '0'),
         "Bundled sidecar failed integrity verification and will not be started."},
        {"", "Release sidecar integrity digest is missing or invalid."},
    };
    for (const auto& [digest, error] : cases) {
        SCOPED_TRACE(digest);
        auto service = make_service(digest);

        // The check runs off the UI thread; its failure comes back as work for the UI thread.
        ASSERT_TRUE(service->start().has_value());
        // Taken but not yet run: the stop handler has to be replaced first.
        const auto stop = ui_loop.wait_for_work();
        ASSERT_TRUE(stop.has_value());

        // The replacement throws, so control comes back to the test with the message. It is
        // installed only around the task, and the previous handler is put back before the checks.
        const StopHandler previous = set_stop_handler(
            [](std::string_view message) { throw std::runtime_error(std::string(message)); });
        // Stays empty if the task returns without stopping the program, and the comparison below
        // then fails.
        std::string stopped_with;
        try {
            (*stop)();
        } catch (const std::runtime_error& stopped) {
            stopped_with = stopped.what();
        }
        set_stop_handler(previous);
        EXPECT_EQ(stopped_with,
                  "Failed to setup app: error encountered during setup hook: " + error);
        // The failure must not leave a sidecar running as a child of the test program.
        EXPECT_EQ(children_of(GetCurrentProcessId(), L"quillarby-sidecar.exe"),
                  std::vector<DWORD>{});
        EXPECT_EQ(service->endpoint(), std::nullopt);
    }
}

} // namespace
} // namespace quillarby::desktop::windows_host
