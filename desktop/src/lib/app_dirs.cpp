/*
 * Picks folders through the Environment on each call and caches nothing. app_data_dir walks a
 * chain of fallbacks, while window_state_path uses just the roaming link of that chain; with the
 * override variable set, the two can lie in different folders.
 */
#include "app_dirs.h"

#include "window_state.h"

namespace quillarby::desktop {

std::optional<std::filesystem::path> roaming_identifier_dir(const Environment& environment,
                                                            std::string_view identifier) {
    auto folder = environment.roaming_app_data_folder();
    if (!folder) {
        return std::nullopt;
    }
    return *folder / identifier;
}

std::filesystem::path app_data_dir(const Environment& environment, std::string_view identifier) {
    // An empty value counts as unset; taken as a path it would make file names relative to the
    // working directory.
    if (auto value = environment.variable(kAppDirVariable); value && !value->empty()) {
        return *value;
    }
    if (auto folder = roaming_identifier_dir(environment, identifier)) {
        return *folder;
    }
    if (auto folder = environment.current_directory()) {
        return *folder;
    }
    return ".";
}

std::optional<std::filesystem::path> window_state_path(const Environment& environment,
                                                       std::string_view identifier) {
    auto folder = roaming_identifier_dir(environment, identifier);
    if (!folder) {
        return std::nullopt;
    }
    return *folder / kWindowStateFileName;
}

} // namespace quillarby::desktop
