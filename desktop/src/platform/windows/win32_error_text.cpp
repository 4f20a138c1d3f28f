#include "win32_error_text.h"

#include "utf16_text.h"

#include <windows.h>

namespace quillarby::desktop::windows_host {

std::string win32_error_text(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    const std::string text = message.empty() ? "Unknown error" : utf8_from_wide(message);
    return text + " (os error " + std::to_string(code) + ")";
}

std::string last_error_text() {
    return win32_error_text(GetLastError());
}

} // namespace quillarby::desktop::windows_host
