// The supervisor against real processes: a scripted stand-in sidecar (fake_sidecar.cpp) started
// by the POSIX launcher, with the clock and the restart waits under the test's control.

#include "posix_process.h"
#include "sidecar/sidecar_digest.h"
#include "sidecar/sidecar_supervisor.h"
#include "supervisor_fakes.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace quillarby::desktop::sidecar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing;

/// The real launcher, with a hook that runs before each start.
class InterceptingLauncher final : public ProcessLauncher {
public:
    explicit InterceptingLauncher(ProcessLauncher& real) : real_(real) {}

    // Gets 1 for the first start and 2 for the first restart. It is called without mutex_ held, so
    // a hook may block while the test waits in wait_for_spawns.
    std::function<void(int start_number)> before_spawn;

    Result<std::unique_ptr<ExecutableFile>> open_executable(const fs::path& path) override {
        return real_.open_executable(path);
    }
    Result<SpawnedChild> spawn(ExecutableFile& file,
                               const EnvironmentAdditions& additions) override {
        const int number = ++starts_;
        if (before_spawn) {
            before_spawn(number);
        }
        // The file was opened before the hook ran, so a hook that swaps the file at its path shows
        // whether the start uses the opened file or looks the path up again.
        Result<SpawnedChild> spawned = real_.spawn(file, additions);
        {
            const std::lock_guard lock(mutex_);
            // Failed starts leave no id, so wait_for_spawns counts successes while starts_ counts
            // attempts. The id is read here because the child is handed to the caller on return.
            if (spawned.has_value()) {
                spawned_ids_.push_back(static_cast<pid_t>(spawned.value().child->id()));
            }
        }
        changed_.notify_all();
        return spawned;
    }

    bool wait_for_spawns(std::size_t count) {
        return wait_until(mutex_, changed_, [&] { return spawned_ids_.size() >= count; });
    }
    // The index counts from 0 while start numbers count from 1: the first restart is start 2 and
    // index 1.
    pid_t spawned_id(std::size_t index) {
        const std::lock_guard lock(mutex_);
        return spawned_ids_.at(index);
    }

private:
    ProcessLauncher& real_;
    std::atomic<int> starts_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<pid_t> spawned_ids_;
};

class SidecarSupervisorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin_);
        fs::create_directories(fake_);
        // Each test gets its own copy, which it may delete, replace or turn into a folder without
        // touching the built program.
        fs::copy_file(QUILLARBY_FAKE_SIDECAR, sidecar_path_);
        ::setenv("QUILLARBY_FAKE_SIDECAR_DIR", fake_.c_str(), 1);
        host_.executable = bin_ / "quillarby_desktop";
        host_.app_dir = temp_.path() / "app";
        host_.resources = bin_;
        // The last folder name matters: the tools folder is expected inside this folder, but the
        // migration folder beside it, under "local".
        host_.local_data = temp_.path() / "local" / "com.quillarby.desktop";
        host_.pid = static_cast<std::uint32_t>(::getpid());
    }

    // Ends the supervisor while the fakes and the temporary folder still exist. Resetting again
    // after a test has already done so does nothing.
    void TearDown() override { supervisor_.reset(); }

    /// One line per start (the last one repeats): commands of fake_sidecar.cpp.
    void script(const std::vector<std::string>& runs) {
        // Opening the file replaces an earlier script, and the stream closes on return, so the
        // whole script is written before a start that follows. With {"exit 1", "wait"} the first
        // run exits and later ones wait.
        std::ofstream out(fake_ / "script");
        for (const std::string& run : runs) {
            out << run << "\n";
        }
    }

    std::string sidecar_digest() { return sha256_hex(read_text(sidecar_path_)); }

    // Without a digest the file is hashed as it is at this moment, so a later change to it no
    // longer matches. An empty string is a given digest and is passed on as it stands. A second
    // call destroys the earlier supervisor, which ends references to it.
    SidecarSupervisor& make_supervisor(std::optional<std::string> digest = std::nullopt) {
        supervisor_ = std::make_unique<SidecarSupervisor>(
            SidecarSupervisorParts{host_, launcher_, emitter_, clock_, sleeper_, diagnostics_,
                                   digest ? *digest : sidecar_digest()});
        return *supervisor_;
    }

    /// "<pid> <argc>" of each start of the stand-in, in order.
    std::vector<std::pair<pid_t, int>> runs() {
        std::istringstream lines(read_text(fake_ / "runs"));
        std::vector<std::pair<pid_t, int>> found;
        pid_t pid = 0;
        int argc = 0;
        while (lines >> pid >> argc) {
            found.emplace_back(pid, argc);
        }
        return found;
    }

    /// Stops run `number` of the stand-in from outside, as a crash would.
    void crash_run(std::size_t number) { ::kill(runs().at(number - 1).first, SIGKILL); }

    // Members are initialised in this order: the paths below are built from temp_, and launcher_
    // keeps a reference to posix_launcher_.
    TempDir temp_;
    const fs::path bin_ = temp_.path() / "bin";
    const fs::path fake_ = temp_.path() / "fake";
    const fs::path sidecar_path_ = bin_ / "quillarby-sidecar";
    FakeHost host_;
    posix::PosixProcessLauncher posix_launcher_;
    InterceptingLauncher launcher_{posix_launcher_};
    RecordingEmitter emitter_;
    FakeClock clock_;
    FakeSleeper sleeper_;
    RecordingDiagnostics diagnostics_;
    // Declared last, so it would be destroyed first, before the parts it was given.
    std::unique_ptr<SidecarSupervisor> supervisor_;
};

// Splits a block of entries that each end in a zero byte. The final zero byte adds no empty entry:
// "a=1", zero, "b=2", zero gives two.
std::vector<std::string> environment_entries(const std::string& raw) {
    std::vector<std::string> entries;
    std::istringstream in(raw);
    for (std::string entry; std::getline(in, entry, '\0');) {
        entries.push_back(entry);
    }
    return entries;
}

TEST_F(SidecarSupervisorTest, StartsTheVerifiedSidecarAndPublishesItsReadyEndpoint) {
    // The first ready line has a port above 65535 and must be passed over. The two good ones
    // differ in field order and endpoint, so the test can tell which one was kept.
    script({"err   disk is full  ; out starting up ; "
            "out VX_SIDECAR_READY port=99999 token=malformed ; "
            "out VX_SIDECAR_READY port=4100 token=secret ; "
            "out VX_SIDECAR_READY token=newer port=4101 ; wait"});
    // Upper-case hex digits must match too, so the comparison of digests may not depend on case.
    std::string upper_digest = sidecar_digest();
    std::ranges::transform(upper_digest, upper_digest.begin(), ::toupper);
    SidecarSupervisor& supervisor = make_supervisor(upper_digest);
    EXPECT_EQ(supervisor.endpoint(), std::nullopt);

    ASSERT_EQ(supervisor.start(), Result<>());
    ASSERT_TRUE(emitter_.wait_for("sidecar-ready", 2));
    EXPECT_EQ(supervisor.endpoint(), (SidecarEndpoint{4101, "newer"})) << "the last one counts";
    // The payload is JSON null: listeners learn that an endpoint exists and the values are read
    // through endpoint().
    EXPECT_EQ(emitter_.payloads("sidecar-ready"), std::vector<nlohmann::json>(2, nullptr))
        << "the malformed ready line before the good ones emitted nothing";
    // The ready events say nothing about when standard error has been read, so this line is waited
    // for before the recorded lines are examined.
    EXPECT_TRUE(diagnostics_.wait_for_line("sidecar: disk is full"));
    for (const std::string& line : diagnostics_.lines()) {
        EXPECT_EQ(line.find("starting up"), std::string::npos) << "standard output is not echoed";
        // Ready lines carry the token, which must not end up in the diagnostics.
        EXPECT_EQ(line.find("VX_SIDECAR_READY"), std::string::npos);
    }

    ASSERT_EQ(runs().size(), 1U);
    EXPECT_EQ(runs()[0].second, 1) << "started without arguments";
    const std::vector<std::string> entries = environment_entries(read_text(fake_ / "environ.1"));
    // Stops the test here if there are too few entries, since end() - 7 would otherwise point
    // before the beginning.
    ASSERT_GE(entries.size(), 7U);
    // Comparing the tail checks the order of the additions as well as their values, and that they
    // follow the inherited entries.
    const std::vector<std::string> last_seven(entries.end() - 7, entries.end());
    const std::string local = (temp_.path() / "local").native();
    EXPECT_EQ(last_seven,
              (std::vector<std::string>{
                  "QUILLARBY_APP_DIR=" + host_.app_dir.native(),
                  "QUILLARBY_TOOLS_DATA_DIR=" + local + "/com.quillarby.desktop/tools",
                  "QUILLARBY_TOOLS_MIGRATION_DIR=" + local + "/Quillarby-model-migration",
                  "QUILLARBY_HOST_PID=" + std::to_string(::getpid()),
                  "QUILLARBY_RESOURCE_DIR=" + bin_.native(),
                  "SOUND_LIBRARY_WORKER_DLL_DIR=" + bin_.native() + "/runtime/vc/x64",
                  "QUILLARBY_KEYRING_SERVICE=Quillarby"}));
    EXPECT_NE(std::ranges::find(entries, "QUILLARBY_FAKE_SIDECAR_DIR=" + fake_.native()),
              entries.end())
        << "the inherited environment is kept";
}

TEST_F(SidecarSupervisorTest, RefusesASidecarThatFailsItsChecksAndStartsNothing) {
    script({"out VX_SIDECAR_READY port=1 token=t ; wait"});
    const std::string path = sidecar_path_.native();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::optional<std::string> digest;
        std::string expected;
    };
    // The rows run in order and leave their changes behind. The resolver error stays set for the
    // rows after it, whose own messages show that the file check reports first. The resolver row
    // uses the real digest, because it must pass that check to reach the resolver.
    const std::vector<Case> cases{
        {"other digest", [] {}, sha256_hex("another build"),
         "Bundled sidecar failed integrity verification and will not be started."},
        {"short digest", [] {}, std::string(63, 'a'),
         "Release sidecar integrity digest is missing or invalid."},
        {"empty digest", [] {}, std::string(),
         "Release sidecar integrity digest is missing or invalid."},
        {"resolver error", [this] { host_.local_data_error = "no local data folder"; },
         std::nullopt, "no local data folder"},
        {"folder in its place",
         [this] {
             // A folder can be opened for reading but not read, so this row fails while verifying,
             // whereas the missing file below already fails to open.
             fs::remove(sidecar_path_);
             fs::create_directory(sidecar_path_);
         },
         std::string(64, '0'),
         "Unable to verify bundled sidecar " + path + ": Is a directory (os error 21)"},
        {"missing file", [this] { fs::remove_all(sidecar_path_); }, std::string(64, '0'),
         "Unable to open bundled sidecar " + path + ": No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        c.prepare();
        SidecarSupervisor& supervisor = make_supervisor(c.digest);
        EXPECT_EQ(supervisor.start(), Result<>(failure(c.expected))) << c.name;
        EXPECT_EQ(supervisor.endpoint(), std::nullopt) << c.name;
    }
    // Ends the last supervisor first, so a start still under way could not slip past the checks
    // below.
    supervisor_.reset();
    EXPECT_FALSE(fs::exists(fake_ / "runs")) << "no sidecar was started";
    EXPECT_TRUE(sleeper_.sleeps().empty());
}

TEST_F(SidecarSupervisorTest, ACrashLoopIsRestartedAfterOneTwoAndFourSecondsThenStaysDown) {
    script({"err crashed ; exit 3"});
    ASSERT_EQ(make_supervisor().start(), Result<>());
    // Four exits are the first start and three restarts.
    ASSERT_TRUE(emitter_.wait_for("sidecar-exited", 4));
    supervisor_.reset(); // joins the supervisor's threads, so every decision has been taken

    EXPECT_EQ(runs().size(), 4U);
    // Attempts 1, 2 and 3 wait 1, 2 and 4 seconds. The fourth failure must not ask for another
    // wait, so a fifth run would show up here as well as in runs(). The fake sleeper returns at
    // once, so the test does not spend this time.
    EXPECT_EQ(sleeper_.sleeps(), (std::vector<std::chrono::milliseconds>{1s, 2s, 4s}));
    EXPECT_EQ(emitter_.payloads("sidecar-exited"),
              std::vector<nlohmann::json>(4, "exit code 3, no signal"));
    EXPECT_EQ(
        std::ranges::count(diagnostics_.lines(), "sidecar terminated: exit code 3, no signal"), 4);
}

TEST_F(SidecarSupervisorTest, SixtySecondsOfReadyRunningStartsTheCountAgain) {
    script({"out VX_SIDECAR_READY port=4100 token=t ; wait"});
    ASSERT_EQ(make_supervisor().start(), Result<>());

    // Waiting for the ready event before each crash makes sure that the run has been listed and
    // has become ready before the clock moves.
    ASSERT_TRUE(emitter_.wait_for("sidecar-ready", 1));
    crash_run(1); // right after its ready line: attempt 1
    ASSERT_TRUE(emitter_.wait_for("sidecar-ready", 2));
    clock_.advance(59999ms);
    crash_run(2); // just short of a healthy run: attempt 2
    ASSERT_TRUE(emitter_.wait_for("sidecar-ready", 3));
    clock_.advance(60s);
    crash_run(3); // a healthy run: the count starts again at 1
    ASSERT_TRUE(emitter_.wait_for("sidecar-ready", 4));

    // The count goes 1, 2 and back to 1, which gives waits of 1, 2 and 1 seconds.
    EXPECT_EQ(sleeper_.sleeps(), (std::vector<std::chrono::milliseconds>{1s, 2s, 1s}));
    EXPECT_EQ(emitter_.payloads("sidecar-exited")[0], "no exit code, signal 9");
}

TEST_F(SidecarSupervisorTest, ShutdownStopsTheSidecarWithItsGrandchildAndRestartsNothing) {
    script({"grandchild ; out VX_SIDECAR_READY port=4100 token=t ; wait"});
    SidecarSupervisor& supervisor = make_supervisor();
    ASSERT_EQ(supervisor.start(), Result<>());
    ASSERT_TRUE(emitter_.wait_for("sidecar-ready", 1));
    const pid_t child = runs().at(0).first;
    // The script starts the grandchild before it prints the ready line, so its pid can be read
    // once the ready event has arrived.
    const pid_t grandchild = std::stoi(read_text(fake_ / "grandchild.1"));
    ASSERT_TRUE(process_alive(child));
    ASSERT_TRUE(process_alive(grandchild));

    supervisor.shutdown();
    // Checked without waiting: both processes must have ended by the time shutdown() returns.
    EXPECT_FALSE(process_alive(child));
    EXPECT_FALSE(process_alive(grandchild));
    EXPECT_EQ(supervisor.endpoint(), std::nullopt);
    EXPECT_TRUE(supervisor.shutdown_requested());

    // The exit may be reported after shutdown() has returned, so the event is waited for. The
    // reset below then joins the threads before the runs and sleeps are counted.
    ASSERT_TRUE(emitter_.wait_for("sidecar-exited", 1));
    supervisor.shutdown(); // a second call is harmless
    supervisor_.reset();
    EXPECT_EQ(runs().size(), 1U);
    EXPECT_TRUE(sleeper_.sleeps().empty()) << "no restart after shutdown";
    EXPECT_EQ(emitter_.count("sidecar-ready"), 1U);
}

TEST_F(SidecarSupervisorTest, ShutdownDuringTheRestartWaitPreventsTheStart) {
    script({"exit 1"});
    // Held before the start, or the restart wait could be over before the test gets to shut down.
    sleeper_.hold();
    SidecarSupervisor& supervisor = make_supervisor();
    ASSERT_EQ(supervisor.start(), Result<>());
    ASSERT_TRUE(sleeper_.wait_for_sleeps(1));

    // The order matters: releasing first would let the restart go ahead before the shutdown. The
    // sleeper is still held here, so shutdown() has to return without waiting for that sleep to
    // end.
    supervisor.shutdown();
    sleeper_.release();
    supervisor_.reset();
    EXPECT_EQ(runs().size(), 1U);
}

TEST_F(SidecarSupervisorTest, ShutdownWhileARestartIsStartingStopsTheNewSidecarToo) {
    script({"exit 1", "wait"});
    std::mutex mutex;
    std::condition_variable changed;
    bool restart_spawning = false;
    launcher_.before_spawn = [&](int start_number) {
        // The first start must pass straight through, because the test asks for the shutdown only
        // after the second start has set restart_spawning.
        if (start_number != 2) {
            return;
        }
        {
            const std::lock_guard lock(mutex);
            restart_spawning = true;
        }
        changed.notify_all();
        // Go on only once the shutdown has begun: it must still find and stop this sidecar.
        while (!supervisor_->shutdown_requested()) {
            std::this_thread::yield();
        }
    };
    ASSERT_EQ(make_supervisor().start(), Result<>());
    ASSERT_TRUE(wait_until(mutex, changed, [&] { return restart_spawning; }));

    // Runs on its own thread so that the test can watch for the second spawn with a deadline while
    // shutdown() is still busy.
    std::thread closing([&] { supervisor_->shutdown(); });
    ASSERT_TRUE(launcher_.wait_for_spawns(2));
    closing.join();
    // Index 1 is the restarted sidecar. Its pid comes from the launcher because it may be stopped
    // before it writes its own line to the runs file.
    EXPECT_FALSE(process_alive(launcher_.spawned_id(1)));
}

TEST_F(SidecarSupervisorTest, ARestartRechecksTheFileAndReportsAFailedCheck) {
    script({"exit 1"});
    sleeper_.hold();
    ASSERT_EQ(make_supervisor().start(), Result<>());
    ASSERT_TRUE(sleeper_.wait_for_sleeps(1));

    // The supervisor keeps the digest of the old content, and the held sleeper places this change
    // between the first run and the restart.
    fs::remove(sidecar_path_);
    std::ofstream(sidecar_path_) << "changed since the last start";
    sleeper_.release();
    // start() has long returned, so a failed restart has no caller to tell and shows up in the
    // diagnostics.
    EXPECT_TRUE(diagnostics_.wait_for_line(
        "sidecar restart failed: "
        "Bundled sidecar failed integrity verification and will not be started."));
    supervisor_.reset();
    EXPECT_EQ(runs().size(), 1U);
}

TEST_F(SidecarSupervisorTest, TheFileThatWasHashedIsTheFileThatRuns) {
    script({"out VX_SIDECAR_READY port=4100 token=t ; wait"});
    const fs::path marker = temp_.path() / "impostor-ran";
    launcher_.before_spawn = [&](int) {
        // Another program takes the sidecar's place between the check and the start.
        const fs::path impostor = bin_ / "impostor";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is made executable and moved.
        std::ofstream(impostor) << "#!/bin/sh\ntouch '" << marker.native() << "'\n";
        fs::permissions(impostor, fs::perms::owner_all);
        // Renaming gives the path to a new file and leaves the one already opened unchanged.
        // Writing into the old file would alter the opened one as well.
        fs::rename(impostor, sidecar_path_);
    };
    ASSERT_EQ(make_supervisor().start(), Result<>());
    ASSERT_TRUE(emitter_.wait_for("sidecar-ready", 1));
    EXPECT_EQ(runs().size(), 1U);
    EXPECT_FALSE(fs::exists(marker));
}

// A script is a harder case than a binary: the system starts its interpreter, which opens the
// script again by the path it is given. That second open must also reach the checked file.
TEST_F(SidecarSupervisorTest, AScriptSidecarStartsFromTheFileThatWasHashed) {
    fs::remove(sidecar_path_);
    // exec puts cat in the shell's place under the same pid, where it runs until its standard
    // input ends.
    std::ofstream(sidecar_path_) << "#!/bin/sh\n"
                                    "echo 'VX_SIDECAR_READY port=4100 token=script'\n"
                                    "exec cat >/dev/null\n";
    fs::permissions(sidecar_path_, fs::perms::owner_all);
    const fs::path marker = temp_.path() / "impostor-ran";
    launcher_.before_spawn = [&](int) {
        const fs::path impostor = bin_ / "impostor";
        // The impostor announces itself too, so if it ran the ready event would still come and the
        // endpoint would show port 4200, instead of the test waiting for its deadline.
        std::ofstream(impostor) << "#!/bin/sh\ntouch '" << marker.native()
                                << "'\necho 'VX_SIDECAR_READY port=4200 token=impostor'\n"
                                   "exec cat >/dev/null\n";
        fs::permissions(impostor, fs::perms::owner_all);
        fs::rename(impostor, sidecar_path_);
    };
    ASSERT_EQ(make_supervisor().start(), Result<>());
    ASSERT_TRUE(emitter_.wait_for("sidecar-ready", 1));
    EXPECT_EQ(supervisor_->endpoint(), (SidecarEndpoint{4100, "script"}));
    EXPECT_FALSE(fs::exists(marker));
}

} // namespace
} // namespace quillarby::desktop::sidecar
