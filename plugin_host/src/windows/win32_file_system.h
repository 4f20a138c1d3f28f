#pragma once

#include "host_services.h"

namespace quillarby::plugin_host {

// File-system queries with the Win32 calls; links are followed.
class Win32FileSystem : public FileSystem {
public:
    PathKind status(const std::u16string& path) override;
    std::vector<std::u16string> list_directory(const std::u16string& path) override;
};

} // namespace quillarby::plugin_host
