#pragma once
// How the Windows services find the system window of one of the program's windows: a lookup
// from the window's label to its HWND (null when no such window exists), supplied by the code
// that owns the windows.

#include <functional>
#include <string_view>
#include <windows.h>

namespace quillarby::desktop::windows_host {

using WindowHandleLookup = std::function<HWND(std::string_view label)>;

} // namespace quillarby::desktop::windows_host
