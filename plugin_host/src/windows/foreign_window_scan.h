#pragma once

#include <string>
#include <windows.h>

namespace quillarby::plugin_host {

// Lists every visible top-level window of this process on the thread's desktop other than the
// capture window (input-method and input-indicator windows aside) into the diagnostic text, as
// "class / title / WxH; ". True when one was found.
bool scan_foreign_windows(HWND capture_window, std::string& diagnostic);

} // namespace quillarby::plugin_host
