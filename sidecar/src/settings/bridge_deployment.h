#pragma once
// The REAPER Bridge deployment of the stand-in: the Bridge's script bundle is written into a
// REAPER resource folder (the chosen one, or the standard one when none is chosen) and the
// deployment is recorded, so the preferences report the Bridge as installed. No REAPER runs here,
// so an installed Bridge waits for REAPER until a test sets another state.

#include "store/migrations.h"
#include "store/store.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

std::span<const Migration> bridge_deployment_migrations();

/// The Bridge version this program deploys.
inline constexpr std::string_view kBridgeVersion = "1.0.0";
/// Where the bundle goes inside a REAPER resource folder.
inline constexpr std::string_view kBridgeBundleFolder = "Scripts/Quillarby Bridge";

/// Finds the standard REAPER resource folder; nothing when there is none.
using ResourceFolderFinder = std::function<std::optional<std::filesystem::path>()>;

/// The finder of the running program: the `--test-reaper-resource` folder when given ("none": no
/// folder), else `$XDG_CONFIG_HOME/REAPER` or `$HOME/.config/REAPER` when it exists.
ResourceFolderFinder standard_resource_folder(std::string test_override);

class BridgeDeployment {
public:
    BridgeDeployment(Store& store, ResourceFolderFinder find_standard)
        : store_(store), find_standard_(std::move(find_standard)) {}

    /// Deploys into `requested` (empty: the standard folder). Throws ApiError: 404
    /// "reaper_resource_not_found" when none is found, 422 "invalid_bridge_dir" for a folder that
    /// is not an existing absolute directory or cannot be written. Answers {bridgeDir, state,
    /// installed, version}.
    nlohmann::json deploy(const std::string& requested);

    /// Puts the recorded deployment into a preferences view's `bridge` section.
    void describe(nlohmann::json& view);

    /// Tests: sets the reported state and versions (the state must be one the pages know).
    void set_state(const std::string& state, const std::string& running_version,
                   const std::string& available_version);

private:
    Store& store_;
    ResourceFolderFinder find_standard_;
};

/// The states a deployment may report.
bool is_bridge_state(std::string_view state);

} // namespace quillarby::sidecar
