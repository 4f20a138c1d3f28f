#pragma once
// Fatal errors shown to the user: a GUI program started from the shell has no standard error, so
// a fatal message that went only there would end the program without a word. The message box is
// shown when the process has no standard error that leads anywhere (a console, a file or a pipe
// someone reads); started with one (a console, a test), the line there is enough.

#include <string_view>
#include <windows.h>

namespace quillarby::desktop::windows_host {

/// The message box's caption.
inline constexpr wchar_t kFatalNoticeCaption[] = L"Quillarby";

/// True when `standard_error` leads somewhere: a console, a disk file or a pipe.
bool leads_somewhere(HANDLE standard_error);

/// Shows `message` in an error message box and returns when the user has closed it; the calling
/// thread runs none of its messages meanwhile.
void show_fatal_message_box(std::string_view message);

/// Installs the message box as the fatal notice (stop_program.h) when this process's standard
/// error leads nowhere.
void install_fatal_notice();

} // namespace quillarby::desktop::windows_host
