#pragma once
// Portable defaults for three platform services: the process environment (with the roaming
// folder supplied by the adapter), detached threads as the task runner, and standard error as
// the diagnostic log.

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

/// Each task on a detached thread of its own.
class ThreadTaskRunner final : public TaskRunner {
public:
    void spawn(std::function<void()> task) override;
};

class StderrLog final : public DiagnosticLog {
public:
    void line(std::string_view text) override;
};

} // namespace quillarby::desktop
