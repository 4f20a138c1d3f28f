/*
 * Turns numeric error codes into text for messages. Both lookups by code fetch the message through
 * one helper and put the code behind it. They differ when there is no message: one falls back to
 * fixed words, the other answers nothing, which lets a caller choose another source.
 */
#include "win32_error_text.h"

#include "utf16_text.h"

#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

// The message of `code` from the system (no module) or from `module`, without the line break
// (and the spaces) that end it; empty when there is none.
std::wstring formatted_message(HMODULE module, std::uint32_t code) {
    const DWORD source =
        module != nullptr ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
    wchar_t* buffer = nullptr;
    // The system allocates the buffer and stores its address through the cast pointer, so the text
    // is copied and the buffer released with LocalFree. Ignoring inserts leaves markers such as %1
    // as they are, since no arguments are passed for them.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | source | FORMAT_MESSAGE_IGNORE_INSERTS,
                       module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return message;
}

// "Access is denied." with code 5 becomes "Access is denied. (os error 5)".
std::string with_code(const std::wstring& message, std::uint32_t code) {
    return utf8_from_wide(message) + " (os error " + std::to_string(code) + ")";
}

} // namespace

std::string win32_error_text(std::uint32_t code) {
    const std::wstring message = formatted_message(nullptr, code);
    return with_code(message.empty() ? L"Unknown error" : message, code);
}

std::optional<std::string> module_error_text(void* module, std::uint32_t code) {
    if (module == nullptr) {
        return std::nullopt;
    }
    const std::wstring message = formatted_message(static_cast<HMODULE>(module), code);
    if (message.empty()) {
        return std::nullopt;
    }
    return with_code(message, code);
}

// Call this directly after the failing call, before another system call can replace the thread's
// error.
std::string last_error_text() {
    return win32_error_text(GetLastError());
}

} // namespace quillarby::desktop::windows_host
