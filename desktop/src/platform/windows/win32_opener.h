#pragma once
// Opening addresses and files with the user's programs on Windows: the shell's own handler for
// an address, and the file manager's window with the item selected for a file.

#include "platform.h"

namespace quillarby::desktop::windows_host {

class Win32Opener final : public Opener {
public:
    Result<> open_url(const std::string& url) override;
    /// Selects the item in its folder's window; when the item cannot be found, opens the folder
    /// above it.
    Result<> reveal_item(const std::string& path) override;
};

} // namespace quillarby::desktop::windows_host
