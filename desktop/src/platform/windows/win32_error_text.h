#pragma once
// The system's message for a Win32 error code in the form in which system errors reach the pages.

#include <cstdint>
#include <optional>
#include <string>

namespace quillarby::desktop::windows_host {

/// "<system message> (os error <code>)": the whole message, full stop included, without the line
/// break the system ends it with; "Unknown error" when the system has no message for the code.
std::string win32_error_text(std::uint32_t code);

/// The same form with the message from the message table of the loaded module `module` (an
/// HMODULE: a library's own codes); nothing when the module has no message for the code.
std::optional<std::string> module_error_text(void* module, std::uint32_t code);

/// `win32_error_text` of the calling thread's last error.
std::string last_error_text();

} // namespace quillarby::desktop::windows_host
