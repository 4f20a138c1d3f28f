#pragma once
// Portable defaults for two platform services: the process environment (with the roaming folder
// supplied by the adapter) and standard error as the diagnostic log. The task runner is
// task_runner.h.

#include "platform.h"

#include <functional>

namespace quillarby::desktop {

class ProcessEnvironment final : public Environment {
public:
    using FolderResolver = std::function<std::optional<std::filesystem::path>()>;
    /// `roaming_folder` resolves the user's roaming application-data folder on this platform.
    explicit ProcessEnvironment(FolderResolver roaming_folder);
    std::optional<std::filesystem::path> variable(std::string_view name) const override;
    std::optional<std::filesystem::path> roaming_app_data_folder() const override;
    std::optional<std::filesystem::path> current_directory() const override;

private:
    FolderResolver roaming_folder_;
};

class StderrLog final : public DiagnosticLog {
public:
    void line(std::string_view text) override;
};

} // namespace quillarby::desktop
