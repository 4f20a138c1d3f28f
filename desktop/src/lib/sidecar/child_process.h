#pragma once
// What the supervisor needs of the operating system's processes: open the sidecar file, start the
// opened file as a child process with piped output, watch the child's events, and stop it.
// The platform adapter implements these; tests use the real POSIX implementation.

#include "result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillarby::desktop::sidecar {

/// The sidecar file, opened for reading. The launcher starts exactly this opened file, so the
/// file that was hashed is the file that runs, even when the path is replaced in between.
class ExecutableFile {
public:
    virtual ~ExecutableFile() = default;
    /// Reads the next bytes of the file into `buffer`: how many were read (0 at the end of the
    /// file), or the system's error text.
    virtual Result<std::size_t> read(std::span<std::byte> buffer) = 0;
};

/// The running child process. Releasing it (destroying it) closes the write end of the child's
/// standard-input pipe but does not stop the child.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual std::uint32_t id() const = 0;
    /// Stops the child together with every process it started and waits until they ended.
    /// Answers false when the tree could not be stopped this way.
    virtual bool kill_tree() = 0;
    /// Stops the child process itself (the fall-back of `kill_tree`); failures are ignored.
    virtual void kill() = 0;
};

/// Events of one child process, delivered one at a time.
struct StandardOutput {
    std::string bytes; ///< one line of the child's standard output, with its line ending if any
};
struct ErrorOutput {
    std::string bytes; ///< one line of the child's standard error, with its line ending if any
};
struct ReadFailure {
    std::string text; ///< a failure met while reading a pipe or waiting for the child
};
struct ExitRecord {
    std::optional<std::int32_t> code;
    std::optional<std::int32_t> signal;
    bool operator==(const ExitRecord&) const = default;
};
struct EndOfEvents {};
using ProcessEvent =
    std::variant<StandardOutput, ErrorOutput, ReadFailure, ExitRecord, EndOfEvents>;

class ProcessEvents {
public:
    virtual ~ProcessEvents() = default;
    /// Blocks until the next event. After the exit record only `EndOfEvents` follows.
    virtual ProcessEvent next() = 0;
};

struct SpawnedChild {
    std::unique_ptr<ChildProcess> child;
    std::unique_ptr<ProcessEvents> events;
};

/// Variables added, in this order, to the environment the desktop program inherited.
using EnvironmentAdditions = std::vector<std::pair<std::string, std::string>>;

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    /// Opens `path` for reading; the error is the system's error text.
    virtual Result<std::unique_ptr<ExecutableFile>>
    open_executable(const std::filesystem::path& path) = 0;
    /// Starts `file` (opened by this launcher) without arguments and without a console window,
    /// with standard input, output and error piped and `additions` added to the inherited
    /// environment. The error is the system's error text.
    virtual Result<SpawnedChild> spawn(ExecutableFile& file,
                                       const EnvironmentAdditions& additions) = 0;
};

} // namespace quillarby::desktop::sidecar
