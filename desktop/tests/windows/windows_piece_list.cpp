// The Windows program's pieces, with no window of the program to own dialogs or drags.

#include "platform_piece_list.h"
#include "windows_pieces.h"

namespace quillarby::desktop::testing {

PlatformPieces tested_platform_pieces() {
    return windows_host::windows_pieces([](std::string_view) -> HWND { return nullptr; },
                                        [] { return HWND{}; });
}

} // namespace quillarby::desktop::testing
