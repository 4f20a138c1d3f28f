#include "win32_child_pipes.h"

#include "win32_error_text.h"

#include <atomic>
#include <string>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

constexpr DWORD output_pipe_buffer = 65536;
constexpr int pipe_name_attempts = 16;

SECURITY_ATTRIBUTES inheritable_attributes() {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

} // namespace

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

} // namespace quillarby::desktop::windows_host
