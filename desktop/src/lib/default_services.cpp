/*
 * Answers lookups in the process's environment with optional paths, so a missing value or a failed
 * query comes back empty, and hands log lines to the diagnostic printer.
 */
#include "default_services.h"

#include "stop_program.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace quillarby::desktop {

ProcessEnvironment::ProcessEnvironment(FolderResolver roaming_folder)
    : roaming_folder_(std::move(roaming_folder)) {}

std::optional<std::filesystem::path> ProcessEnvironment::variable(std::string_view name) const {
    // `getenv` needs a terminated string, which a view does not promise, hence the copy. A
    // variable present with empty text yields an empty path, not `nullopt`.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> ProcessEnvironment::roaming_app_data_folder() const {
    // Calling an empty resolver would throw, so having none reads as no folder.
    return roaming_folder_ ? roaming_folder_() : std::nullopt;
}

std::optional<std::filesystem::path> ProcessEnvironment::current_directory() const {
    // With an error code, a failed query is reported here instead of thrown.
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    if (error) {
        return std::nullopt;
    }
    return folder;
}

void StderrLog::line(std::string_view text) {
    print_diagnostic_line(text);
}

} // namespace quillarby::desktop
