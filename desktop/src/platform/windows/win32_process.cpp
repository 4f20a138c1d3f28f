#include "win32_process.h"

#include "utf16_text.h"
#include "win32_child_pipes.h"
#include "win32_environment_block.h"
#include "win32_error_text.h"
#include "win32_handle.h"
#include "win32_process_events.h"

#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

/// The exit code of a process ended by `kill` or `kill_tree`.
constexpr UINT killed_exit_code = 1;
/// How often the tree kill looks for processes of the job that have not ended yet, and how long
/// it waits for each of them per look.
constexpr int job_end_checks = 100;
constexpr DWORD job_member_wait_ms = 20;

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
    spawned.events =
        make_process_events(record, std::move(output->parent_end), std::move(errors->parent_end));
    return spawned;
}

} // namespace quillarby::desktop::windows_host
