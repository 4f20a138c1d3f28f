#pragma once
// The Windows program's pieces for the assembly (platform_pieces.h): the shell's tray icon, hot
// keys, OLE drags, the common file dialogs and the shell opener, the Win32 file access of the
// file copy, WinHTTP for feedback and the updater (with private package files), and the
// sidecar's Win32 process launcher.

#include "platform_pieces.h"
#include "window_handle_lookup.h"

namespace quillarby::desktop::windows_host {

/// `windows` finds the system window of one of the program's windows (for dialogs and drags).
PlatformPieces windows_pieces(WindowHandleLookup windows);

} // namespace quillarby::desktop::windows_host
