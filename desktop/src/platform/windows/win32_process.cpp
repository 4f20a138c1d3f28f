#include "win32_process.h"

#include "utf16_text.h"
#include "win32_environment_block.h"
#include "win32_error_text.h"
#include "win32_handle.h"

#include <array>
#include <atomic>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

using sidecar::ExitRecord;

/// The exit code of a process ended by `kill` or `kill_tree`.
constexpr UINT killed_exit_code = 1;
constexpr DWORD output_pipe_buffer = 65536;
constexpr int pipe_name_attempts = 16;
/// How often the tree kill looks for processes of the job that have not ended yet, and how long
/// it waits for each of them per look.
constexpr int job_end_checks = 100;
constexpr DWORD job_member_wait_ms = 20;

/// The child process and its job, shared by the child's handle and its event reader.
struct ProcessRecord {
    UniqueHandle process;
    UniqueHandle job;
    DWORD id = 0;
};

/// The ids of the processes in `job` that have not ended.
std::vector<DWORD> job_members(HANDLE job) {
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        std::array<ULONG_PTR, 255> more;
    } ids{};
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr) &&
        GetLastError() != ERROR_MORE_DATA) {
        return {};
    }
    std::vector<DWORD> members;
    const ULONG_PTR* first = ids.list.ProcessIdList;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
        members.push_back(static_cast<DWORD>(first[i]));
    }
    return members;
}

class Win32ExecutableFile final : public sidecar::ExecutableFile {
public:
    Win32ExecutableFile(UniqueHandle file, std::filesystem::path path)
        : file_(std::move(file)), path_(std::move(path)) {}

    Result<std::size_t> read(std::span<std::byte> buffer) override {
        const DWORD wanted = static_cast<DWORD>(
            std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
        DWORD count = 0;
        if (!ReadFile(file_.get(), buffer.data(), wanted, &count, nullptr)) {
            return failure(last_error_text());
        }
        return static_cast<std::size_t>(count);
    }

    const std::filesystem::path& path() const { return path_; }

private:
    UniqueHandle file_;
    std::filesystem::path path_;
};

class Win32ChildProcess final : public sidecar::ChildProcess {
public:
    Win32ChildProcess(std::shared_ptr<ProcessRecord> record, UniqueHandle stdin_write)
        : record_(std::move(record)), stdin_write_(std::move(stdin_write)) {}

    std::uint32_t id() const override { return record_->id; }

    bool kill_tree() override {
        if (!TerminateJobObject(record_->job.get(), killed_exit_code)) {
            return false;
        }
        WaitForSingleObject(record_->process.get(), INFINITE);
        // The other members end with the job as well; wait until they have, ending any that
        // joined while the job was being ended.
        for (int check = 0; check < job_end_checks; ++check) {
            const std::vector<DWORD> members = job_members(record_->job.get());
            if (members.empty()) {
                return true;
            }
            TerminateJobObject(record_->job.get(), killed_exit_code);
            for (const DWORD member : members) {
                const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, member));
                if (process) {
                    WaitForSingleObject(process.get(), job_member_wait_ms);
                }
            }
        }
        return true;
    }

    void kill() override { TerminateProcess(record_->process.get(), killed_exit_code); }

private:
    std::shared_ptr<ProcessRecord> record_;
    UniqueHandle stdin_write_;
};

/// One output pipe of the child, read with overlapped reads so that one thread can wait for
/// both pipes and the child's end at once.
class OutputStream {
public:
    OutputStream(UniqueHandle pipe, bool is_error_output)
        : pipe_(std::move(pipe)), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          is_error_output_(is_error_output) {}
    ~OutputStream() { close(); }
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool open() const { return static_cast<bool>(pipe_); }
    bool reading() const { return reading_; }
    HANDLE event() const { return event_.get(); }

    /// Starts the next read; a pipe whose writers are all gone is finished.
    void start_read(std::deque<sidecar::ProcessEvent>& events) {
        if (!open() || reading_) {
            return;
        }
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_.get();
        if (ReadFile(pipe_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr,
                     &overlapped_)) {
            reading_ = true;
            return;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            reading_ = true;
        } else {
            end(events, error);
        }
    }

    /// Takes the result of the read in flight; answers false while it has not completed.
    bool complete_read(std::deque<sidecar::ProcessEvent>& events, bool wait) {
        if (!reading_) {
            return true;
        }
        DWORD count = 0;
        if (GetOverlappedResult(pipe_.get(), &overlapped_, &count, wait ? TRUE : FALSE)) {
            reading_ = false;
            take_lines(events, std::string_view(buffer_.data(), count));
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_IO_INCOMPLETE) {
            return false;
        }
        reading_ = false;
        if (error != ERROR_OPERATION_ABORTED) {
            end(events, error);
        }
        return true;
    }

    /// The child has ended: everything it wrote is in the pipe. Take it and close the pipe,
    /// also when a process the child started still holds the pipe's write end.
    void drain(std::deque<sidecar::ProcessEvent>& events) {
        if (!open()) {
            return;
        }
        if (!complete_read(events, false)) {
            CancelIoEx(pipe_.get(), &overlapped_);
            complete_read(events, true);
        }
        DWORD available = 0;
        while (open() && PeekNamedPipe(pipe_.get(), nullptr, 0, nullptr, &available, nullptr) &&
               available > 0) {
            start_read(events);
            complete_read(events, true);
        }
        if (open()) {
            flush_partial_line(events);
            close();
        }
    }

private:
    void end(std::deque<sidecar::ProcessEvent>& events, DWORD error) {
        if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
            events.push_back(sidecar::ReadFailure{win32_error_text(error)});
        }
        flush_partial_line(events);
        close();
    }

    void close() {
        if (reading_) {
            CancelIoEx(pipe_.get(), &overlapped_);
            DWORD count = 0;
            GetOverlappedResult(pipe_.get(), &overlapped_, &count, TRUE);
            reading_ = false;
        }
        pipe_.reset();
    }

    void take_lines(std::deque<sidecar::ProcessEvent>& events, std::string_view bytes) {
        partial_line_.append(bytes);
        std::size_t line_end = 0;
        while ((line_end = partial_line_.find('\n')) != std::string::npos) {
            push_line(events, partial_line_.substr(0, line_end + 1));
            partial_line_.erase(0, line_end + 1);
        }
    }

    void flush_partial_line(std::deque<sidecar::ProcessEvent>& events) {
        if (!partial_line_.empty()) {
            push_line(events, std::exchange(partial_line_, std::string()));
        }
    }

    void push_line(std::deque<sidecar::ProcessEvent>& events, std::string line) const {
        if (is_error_output_) {
            events.push_back(sidecar::ErrorOutput{std::move(line)});
        } else {
            events.push_back(sidecar::StandardOutput{std::move(line)});
        }
    }

    UniqueHandle pipe_;
    UniqueHandle event_;
    OVERLAPPED overlapped_{};
    std::array<char, 4096> buffer_{};
    std::string partial_line_;
    bool reading_ = false;
    bool is_error_output_ = false;
};

/// Reads the child's two output pipes line by line and watches for its end, all on the thread
/// that asks for the next event.
class Win32ProcessEvents final : public sidecar::ProcessEvents {
public:
    Win32ProcessEvents(std::shared_ptr<ProcessRecord> record, UniqueHandle stdout_read,
                       UniqueHandle stderr_read)
        : record_(std::move(record)), output_(std::move(stdout_read), false),
          errors_(std::move(stderr_read), true) {}

    sidecar::ProcessEvent next() override {
        while (pending_.empty()) {
            if (exit_reported_) {
                return sidecar::EndOfEvents{};
            }
            wait_for_activity();
        }
        sidecar::ProcessEvent event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }

private:
    void wait_for_activity() {
        std::array<HANDLE, 3> watched{};
        DWORD count = 0;
        for (OutputStream* stream : {&output_, &errors_}) {
            stream->start_read(pending_);
            if (stream->reading()) {
                watched[count++] = stream->event();
            }
        }
        watched[count++] = record_->process.get();
        if (WaitForMultipleObjects(count, watched.data(), FALSE, INFINITE) == WAIT_FAILED) {
            pending_.push_back(sidecar::ReadFailure{last_error_text()});
            WaitForSingleObject(record_->process.get(), INFINITE);
            finish();
            return;
        }
        for (OutputStream* stream : {&output_, &errors_}) {
            stream->complete_read(pending_, false);
        }
        if (WaitForSingleObject(record_->process.get(), 0) == WAIT_OBJECT_0) {
            finish();
        }
    }

    void finish() {
        output_.drain(pending_);
        errors_.drain(pending_);
        DWORD code = 0;
        ExitRecord exit;
        if (GetExitCodeProcess(record_->process.get(), &code)) {
            exit.code = static_cast<std::int32_t>(code);
        } else {
            pending_.push_back(sidecar::ReadFailure{last_error_text()});
        }
        pending_.push_back(exit);
        exit_reported_ = true;
    }

    std::shared_ptr<ProcessRecord> record_;
    OutputStream output_;
    OutputStream errors_;
    std::deque<sidecar::ProcessEvent> pending_;
    bool exit_reported_ = false;
};

struct PipeEnds {
    UniqueHandle parent_end;
    UniqueHandle child_end; ///< inheritable
};

SECURITY_ATTRIBUTES inheritable_attributes() {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

/// The child's standard input: the parent writes, the child reads.
Result<PipeEnds> make_input_pipe() {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) {
        return failure(last_error_text());
    }
    PipeEnds ends{UniqueHandle(write_end), UniqueHandle(read_end)};
    if (!SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        return failure(last_error_text());
    }
    return ends;
}

/// An output pipe of the child: a pipe of a fresh name that only this process can have created
/// (first instance, one instance, no remote clients), connected at once from here, so no other
/// process can take either end. The parent's end reads with overlapped reads.
Result<PipeEnds> make_output_pipe() {
    static std::atomic<unsigned> pipe_counter{0};
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < pipe_name_attempts; ++attempt) {
        const std::wstring name =
            L"\\\\.\\pipe\\quillarby-sidecar-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(pipe_counter.fetch_add(1)) + L"-" + std::to_wstring(GetTickCount64());
        UniqueHandle server(CreateNamedPipeW(
            name.c_str(),
            PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
            output_pipe_buffer, 0, nullptr));
        if (!server) {
            error = GetLastError();
            if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY) {
                continue; // the name is taken: try another
            }
            return failure(win32_error_text(error));
        }
        SECURITY_ATTRIBUTES attributes = inheritable_attributes();
        UniqueHandle client(CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                                        &attributes, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
        if (!client) {
            return failure(last_error_text());
        }
        return PipeEnds{std::move(server), std::move(client)};
    }
    return failure(win32_error_text(error));
}

/// The attribute list that limits what the child inherits to `handles`.
class InheritedHandleList {
public:
    explicit InheritedHandleList(std::array<HANDLE, 3> handles) : handles_(handles) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            error_ = GetLastError();
            return;
        }
        list_ = list;
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       sizeof(HANDLE) * handles_.size(), nullptr, nullptr)) {
            error_ = GetLastError();
        }
    }
    ~InheritedHandleList() {
        if (list_ != nullptr) {
            DeleteProcThreadAttributeList(list_);
        }
    }
    InheritedHandleList(const InheritedHandleList&) = delete;
    InheritedHandleList& operator=(const InheritedHandleList&) = delete;

    DWORD error() const { return error_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::array<HANDLE, 3> handles_;
    std::vector<std::byte> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    DWORD error_ = ERROR_SUCCESS;
};

/// A job whose processes all end when its last handle is closed.
Result<UniqueHandle> make_kill_on_close_job() {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        return failure(last_error_text());
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        return failure(last_error_text());
    }
    return job;
}

/// Ends a child that was created but could not be made to run as it must, and answers `error`.
Result<sidecar::SpawnedChild> abandon(const PROCESS_INFORMATION& created, DWORD error) {
    TerminateProcess(created.hProcess, killed_exit_code);
    WaitForSingleObject(created.hProcess, INFINITE);
    return failure(win32_error_text(error));
}

} // namespace

Result<std::unique_ptr<sidecar::ExecutableFile>>
Win32ProcessLauncher::open_executable(const std::filesystem::path& path) {
    // Read sharing only: while this handle is open, no one can open the file to write it, or to
    // delete, rename or replace it.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr));
    if (!file) {
        return failure(last_error_text());
    }
    return std::unique_ptr<sidecar::ExecutableFile>(
        std::make_unique<Win32ExecutableFile>(std::move(file), path));
}

Result<sidecar::SpawnedChild>
Win32ProcessLauncher::spawn(sidecar::ExecutableFile& file,
                            const sidecar::EnvironmentAdditions& additions) {
    auto* executable = dynamic_cast<Win32ExecutableFile*>(&file);
    if (executable == nullptr) {
        return failure(win32_error_text(ERROR_INVALID_HANDLE));
    }

    Result<PipeEnds> input = make_input_pipe();
    if (!input) {
        return failure(input.error());
    }
    Result<PipeEnds> output = make_output_pipe();
    if (!output) {
        return failure(output.error());
    }
    Result<PipeEnds> errors = make_output_pipe();
    if (!errors) {
        return failure(errors.error());
    }
    Result<UniqueHandle> job = make_kill_on_close_job();
    if (!job) {
        return failure(job.error());
    }

    const InheritedHandleList inherited(
        {input->child_end.get(), output->child_end.get(), errors->child_end.get()});
    if (inherited.error() != ERROR_SUCCESS) {
        return failure(win32_error_text(inherited.error()));
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input->child_end.get();
    startup.StartupInfo.hStdOutput = output->child_end.get();
    startup.StartupInfo.hStdError = errors->child_end.get();
    startup.lpAttributeList = inherited.get();

    std::wstring environment = environment_block(current_environment_entries(), additions);
    // The program's own path as its only argument; a Windows path holds no quotation mark.
    const std::wstring program = executable->path().native();
    std::wstring command_line = L"\"" + program + L"\"";
    PROCESS_INFORMATION created{};
    // The sidecar file is still held open against writing (the caller keeps it until this
    // returns), so the path names the file that was checked.
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                            EXTENDED_STARTUPINFO_PRESENT,
                        environment.data(), nullptr, &startup.StartupInfo, &created)) {
        return failure(last_error_text());
    }
    const UniqueHandle thread(created.hThread);
    UniqueHandle process(created.hProcess);
    input->child_end.reset();
    output->child_end.reset();
    errors->child_end.reset();

    if (!AssignProcessToJobObject(job->get(), process.get())) {
        return abandon(created, GetLastError());
    }
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        return abandon(created, GetLastError());
    }

    auto record = std::make_shared<ProcessRecord>();
    record->process = std::move(process);
    record->job = std::move(*job);
    record->id = created.dwProcessId;
    sidecar::SpawnedChild spawned;
    spawned.child = std::make_unique<Win32ChildProcess>(record, std::move(input->parent_end));
    spawned.events = std::make_unique<Win32ProcessEvents>(record, std::move(output->parent_end),
                                                          std::move(errors->parent_end));
    return spawned;
}

} // namespace quillarby::desktop::windows_host
