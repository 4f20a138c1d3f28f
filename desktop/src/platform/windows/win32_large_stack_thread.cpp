// Running a body on a thread with a chosen stack reservation, on Windows: the reservation is
// given to the system as such (not as the committed size).

#include "large_stack_thread.h"

#include <string>
#include <windows.h>

namespace quillarby::desktop {
namespace {

DWORD WINAPI run_body(void* argument) {
    (*static_cast<std::function<void()>*>(argument))();
    return 0;
}

/// "<system message> (os error <code>)", the message whole but for its closing line break; the
/// portable core may not use the adapter's helper.
std::string error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
    LocalFree(buffer);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    std::string text = "Unknown error";
    if (!message.empty()) {
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()),
                                nullptr, 0, nullptr, nullptr);
        text.assign(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()),
                            text.data(), size, nullptr, nullptr);
    }
    return text + " (os error " + std::to_string(code) + ")";
}

} // namespace

Result<> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body) {
    HANDLE thread = CreateThread(nullptr, stack_bytes, &run_body, &body,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
        return failure("unable to create thread with " +
                       std::to_string(stack_bytes / (1024 * 1024)) +
                       "MiB stack: " + error_text(GetLastError()));
    }
    const DWORD waited = WaitForSingleObject(thread, INFINITE);
    const DWORD wait_error = waited == WAIT_OBJECT_0 ? 0 : GetLastError();
    CloseHandle(thread);
    if (waited != WAIT_OBJECT_0) {
        return failure("failed to join the context thread: " + error_text(wait_error));
    }
    return {};
}

} // namespace quillarby::desktop
