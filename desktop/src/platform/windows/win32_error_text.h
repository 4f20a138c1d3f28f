#pragma once
// The system's message for a Win32 error code in the form in which system errors reach the pages.

#include <cstdint>
#include <string>

namespace quillarby::desktop::windows_host {

/// "<system message> (os error <code>)": the message without its trailing full stop and line
/// break; "Unknown error" when the system has no message for the code.
std::string win32_error_text(std::uint32_t code);

/// `win32_error_text` of the calling thread's last error.
std::string last_error_text();

} // namespace quillarby::desktop::windows_host
