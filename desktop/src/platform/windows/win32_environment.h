#pragma once
// The process environment and the user's known folders on Windows.

#include "platform.h"

namespace quillarby::desktop::windows_host {

class Win32Environment final : public Environment {
public:
    std::optional<std::filesystem::path> variable(std::string_view name) const override;
    /// The user's roaming application-data known folder.
    std::optional<std::filesystem::path> roaming_app_data_folder() const override;
    std::optional<std::filesystem::path> current_directory() const override;
};

} // namespace quillarby::desktop::windows_host
