#pragma once
// Helpers of the tests that start child_probe.exe: where it is, reading its events, the
// processes it reports, a scratch folder and scoped environment variables.

#include "sidecar/child_process.h"
#include "win32_handle.h"
#include "win32_sidecar_host.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host {

/// How long a test waits for a process that must end before it counts the wait as failed. A
/// bound against a hanging run, not a speed goal.
inline constexpr DWORD safety_wait_ms = 60000;

/// child_probe.exe, built beside the test program.
inline std::filesystem::path child_probe_path() {
    return current_executable().value().parent_path() / L"quillarby_child_probe.exe";
}

inline bool has_ended(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

inline std::string trimmed(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

/// Whether the environment entry `entry` names `name`, compared as Windows compares names.
inline bool same_name_ignoring_case(const std::string& entry, const std::string& name) {
    const std::string entry_name = entry.substr(0, entry.find('=', 1));
    return entry_name.size() == name.size() &&
           std::equal(entry_name.begin(), entry_name.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

/// Everything a child reported until the end of its events.
struct ProbeRun {
    std::vector<std::string> output;
    std::vector<std::string> errors;
    std::vector<std::string> failures;
    std::optional<sidecar::ExitRecord> exit;
    /// The end of the events followed the exit record directly.
    bool ended_after_exit = false;
};

inline ProbeRun read_to_end(sidecar::ProcessEvents& events) {
    ProbeRun run;
    for (;;) {
        sidecar::ProcessEvent event = events.next();
        if (auto* output = std::get_if<sidecar::StandardOutput>(&event)) {
            EXPECT_FALSE(run.exit) << "output after the exit: " << output->bytes;
            run.output.push_back(output->bytes);
        } else if (auto* errors = std::get_if<sidecar::ErrorOutput>(&event)) {
            EXPECT_FALSE(run.exit) << "error output after the exit: " << errors->bytes;
            run.errors.push_back(errors->bytes);
        } else if (auto* failure = std::get_if<sidecar::ReadFailure>(&event)) {
            run.failures.push_back(failure->text);
        } else if (auto* exit = std::get_if<sidecar::ExitRecord>(&event)) {
            EXPECT_FALSE(run.exit) << "a second exit record";
            run.exit = *exit;
        } else {
            run.ended_after_exit = run.exit.has_value();
            return run;
        }
    }
}

/// The child and grandchild that the probe reported ("child <id>", "grandchild <id>"), opened
/// at once so that their ids cannot be taken by other processes while the test looks at them.
struct StartedTree {
    std::uint32_t child_id = 0;
    UniqueHandle child;
    UniqueHandle grandchild;
};

inline StartedTree read_tree(sidecar::ProcessEvents& events) {
    StartedTree tree;
    while (!tree.child || !tree.grandchild) {
        sidecar::ProcessEvent event = events.next();
        const auto* output = std::get_if<sidecar::StandardOutput>(&event);
        if (output == nullptr) {
            ADD_FAILURE() << "the probe did not report its processes";
            return tree;
        }
        const std::string line = trimmed(output->bytes);
        const std::size_t space = line.find(' ');
        const std::string role = line.substr(0, space);
        const auto id = static_cast<DWORD>(std::stoul(line.substr(space + 1)));
        UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
        if (role == "child") {
            tree.child_id = id;
            tree.child = std::move(process);
        } else {
            tree.grandchild = std::move(process);
        }
    }
    return tree;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

/// A fresh folder under the temporary folder, removed with the object.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::wstring& name) {
        path_ = std::filesystem::temp_directory_path() /
                (name + L"-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Sets a variable of this process's environment, and removes it again with the object.
class ScopedVariable {
public:
    ScopedVariable(std::wstring name, const std::wstring& value) : name_(std::move(name)) {
        SetEnvironmentVariableW(name_.c_str(), value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::wstring name_;
};

} // namespace quillarby::desktop::windows_host
