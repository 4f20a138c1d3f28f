#include "win32_fatal_notice.h"

#include "stop_program.h"
#include "utf16_text.h"

#include <thread>

namespace quillarby::desktop::windows_host {

bool leads_somewhere(HANDLE standard_error) {
    if (standard_error == nullptr || standard_error == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD type = GetFileType(standard_error);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

void show_fatal_message_box(std::string_view message) {
    const std::wstring text = wide_from_utf8(message);
    // From a thread of its own: a message box's loop would run the calling thread's waiting
    // messages, and with them the program (a second failing web view would stop it again, taking
    // the box away before the user read it). The calling thread only waits.
    std::thread shown([&text] {
        MessageBoxW(nullptr, text.c_str(), kFatalNoticeCaption,
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    });
    shown.join();
}

void install_fatal_notice() {
    if (!leads_somewhere(GetStdHandle(STD_ERROR_HANDLE))) {
        set_fatal_notice(show_fatal_message_box);
    }
}

} // namespace quillarby::desktop::windows_host
