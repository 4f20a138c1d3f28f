#include "win32_single_instance.h"

#include "utf16_text.h"
#include "win32_error_text.h"
#include "win32_user_security.h"

#include <chrono>

namespace quillarby::desktop::windows_host {
namespace {

/// A hand-off line longer than this is not ours.
constexpr DWORD max_line_bytes = 64 * 1024;
constexpr auto hand_off_deadline = std::chrono::seconds(5);

Result<UniqueHandle> create_pipe_instance(const std::wstring& name, OwnerOnlySecurity& security,
                                          bool first) {
    const DWORD open_mode = PIPE_ACCESS_INBOUND | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    UniqueHandle pipe(CreateNamedPipeW(
        name.c_str(), open_mode,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        PIPE_UNLIMITED_INSTANCES, 0, max_line_bytes, 0, security.attributes()));
    if (!pipe) {
        return failure("cannot create the instance pipe: " + last_error_text());
    }
    return pipe;
}

/// The first line the client writes (without its line feed), or nothing when the client ends
/// before a line feed or writes more than a hand-off can be.
std::optional<std::string> read_line(HANDLE pipe) {
    std::string line;
    char buffer[4096];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0) {
            return std::nullopt;
        }
        line.append(buffer, read);
        if (const auto end = line.find('\n'); end != std::string::npos) {
            line.resize(end);
            return line;
        }
        if (line.size() > max_line_bytes) {
            return std::nullopt;
        }
    }
}

/// Writes the hand-off to the running instance's pipe, waiting while it is busy or not yet
/// listening; the instance at the pipe's other end gets `grant` first.
Result<> send_hand_off(const std::wstring& pipe_name, const HandOff& hand_off,
                       const Win32SingleInstance::ForegroundGrant& grant) {
    const auto deadline = std::chrono::steady_clock::now() + hand_off_deadline;
    for (;;) {
        UniqueHandle pipe(CreateFileW(pipe_name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe) {
            // The instance shows its window when the line arrives: it may come to the front.
            ULONG server = 0;
            if (grant && GetNamedPipeServerProcessId(pipe.get(), &server) && server != 0) {
                grant(server);
            }
            const std::string line = hand_off_line(hand_off);
            DWORD written = 0;
            if (!WriteFile(pipe.get(), line.data(), static_cast<DWORD>(line.size()), &written,
                           nullptr) ||
                written != line.size()) {
                return failure("cannot hand over to the running instance: " + last_error_text());
            }
            FlushFileBuffers(pipe.get());
            return {};
        }
        const DWORD error = GetLastError();
        if (std::chrono::steady_clock::now() >= deadline) {
            return failure("the running instance does not take the hand-off: " +
                           win32_error_text(error));
        }
        if (error == ERROR_PIPE_BUSY) {
            WaitNamedPipeW(pipe_name.c_str(), 200);
        } else {
            Sleep(50);
        }
    }
}

} // namespace

std::wstring Win32SingleInstance::pipe_name(const std::string& identifier) {
    const Result<std::wstring> sid = current_user_sid();
    return L"\\\\.\\pipe\\" + wide_from_utf8(identifier) + L"-instance-" +
           (sid ? *sid : std::wstring(L"unknown"));
}

void Win32SingleInstance::allow_foreground(DWORD process_id) {
    AllowSetForegroundWindow(process_id);
}

Result<Win32SingleInstance::Claim> Win32SingleInstance::claim(const std::string& identifier,
                                                              const HandOff& hand_off,
                                                              const ForegroundGrant& grant) {
    const Result<std::wstring> sid = current_user_sid();
    if (!sid) {
        return failure(sid.error());
    }
    auto security = OwnerOnlySecurity::create(*sid);
    if (!security) {
        return failure(security.error());
    }
    const std::wstring mutex_name = L"Local\\" + wide_from_utf8(identifier) + L"-instance";
    UniqueHandle mutex(CreateMutexW((*security)->attributes(), FALSE, mutex_name.c_str()));
    const DWORD created = GetLastError();
    const std::wstring name = pipe_name(identifier);
    if (mutex && created != ERROR_ALREADY_EXISTS) {
        std::unique_ptr<Win32SingleInstance> instance(
            new Win32SingleInstance(std::move(mutex), name));
        // The first pipe instance is made now, so a launch that comes before `listen` finds
        // the name held and waits.
        auto pipe = create_pipe_instance(name, **security, true);
        if (!pipe) {
            return failure(pipe.error());
        }
        instance->pending_pipe_ = std::move(*pipe);
        instance->security_ = std::move(*security);
        return Claim{Primary{std::move(instance)}};
    }
    if (!mutex && created != ERROR_ACCESS_DENIED) {
        return failure("cannot create the instance mutex: " + win32_error_text(created));
    }
    // The mutex exists (or belongs to another user of this session, whose instance cannot be
    // ours: the pipe's name carries the user, so the hand-off goes to this user's instance).
    if (auto sent = send_hand_off(name, hand_off, grant); !sent) {
        return failure(sent.error());
    }
    return Claim{HandedOver{}};
}

Win32SingleInstance::~Win32SingleInstance() {
    if (listener_.joinable()) {
        stopping_ = true;
        // Wakes the listener out of its wait for a client.
        UniqueHandle wake(
            CreateFileW(pipe_name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        wake.reset();
        listener_.join();
    }
}

void Win32SingleInstance::listen(EventLoop& loop, Receiver receiver) {
    listener_ =
        std::thread([this, &loop, receiver = std::move(receiver)] { serve(loop, receiver); });
}

void Win32SingleInstance::serve(EventLoop& loop, Receiver receiver) {
    const Result<std::wstring> sid = current_user_sid();
    UniqueHandle pipe = std::move(pending_pipe_);
    while (!stopping_ && sid && pipe) {
        const bool connected =
            ConnectNamedPipe(pipe.get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
        // The next instance is made before this one closes, so the name stays ours.
        auto next = create_pipe_instance(pipe_name_, *security_, false);
        if (connected && !stopping_) {
            ULONG client = 0;
            const bool same_user =
                GetNamedPipeClientProcessId(pipe.get(), &client) && process_runs_as(client, *sid);
            const std::optional<std::string> line = read_line(pipe.get());
            if (same_user && line) {
                if (auto hand_off = parse_hand_off(*line)) {
                    loop.post([receiver, hand_off = std::move(*hand_off)] { receiver(hand_off); });
                }
            }
        }
        DisconnectNamedPipe(pipe.get());
        pipe = next ? std::move(*next) : UniqueHandle();
    }
}

} // namespace quillarby::desktop::windows_host
