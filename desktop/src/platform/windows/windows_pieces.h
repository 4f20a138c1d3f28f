#pragma once
// The Windows program's pieces for the assembly (platform_pieces.h): the shell's tray icon, hot
// keys, OLE drags, the common file dialogs and the shell opener, and the sidecar's Win32 process
// launcher. The pieces this adapter does not have yet are declared unavailable in one place
// (windows_pieces.cpp).

#include "platform_pieces.h"
#include "window_handle_lookup.h"

namespace quillarby::desktop::windows_host {

/// `windows` finds the system window of one of the program's windows (for dialogs and drags).
PlatformPieces windows_pieces(WindowHandleLookup windows);

} // namespace quillarby::desktop::windows_host
