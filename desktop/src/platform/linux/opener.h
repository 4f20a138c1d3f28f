#pragma once
// Opening addresses and showing files on Linux: GIO's default handlers, and the desktop's file
// manager interface (org.freedesktop.FileManager1) to show an item in its folder.

#include "platform.h"

namespace quillarby::desktop::linux_host {

class GioOpener final : public Opener {
public:
    Result<> open_url(const std::string& url) override;
    Result<> reveal_item(const std::string& path) override;
};

} // namespace quillarby::desktop::linux_host
