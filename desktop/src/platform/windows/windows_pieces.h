#pragma once
// The Windows program's pieces for the assembly (platform_pieces.h): the shell's tray icon, hot
// keys, OLE drags, the common file dialogs and the shell opener, the Win32 file access of the
// file copy, WinHTTP for feedback and the updater (with private package files), and the
// sidecar's Win32 process launcher.

#include "platform_pieces.h"
#include "win32_update_installer.h"
#include "window_handle_lookup.h"

namespace quillarby::desktop::windows_host {

/// `windows` finds the system window of one of the program's windows (for dialogs and drags, on
/// the UI thread); `update_prompt_owner` the main window's, from any other thread (for the
/// elevation prompt of an update's installer, which starts on a task's thread).
PlatformPieces windows_pieces(WindowHandleLookup windows, PromptOwner update_prompt_owner);

} // namespace quillarby::desktop::windows_host
