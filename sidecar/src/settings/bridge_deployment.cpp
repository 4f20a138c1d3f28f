/*
 * Writes a two-file script bundle into a resource folder and keeps a single database row that
 * records the deployment. BridgeDeployment::deploy settles on a folder, writes the files and only
 * then records the row, so a failed write leaves the earlier record as it was. The finder built by
 * standard_resource_folder is asked only when the request names no folder. describe lays the row
 * over a preferences view that already holds the values for no deployment, and set_state rewrites
 * or removes the same row.
 */
#include "settings/bridge_deployment.h"

#include "app/config.h"
#include "http/response.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The CHECK on id allows one row at most, which the upserts in deploy and set_state rely on. The
// two defaulted columns let deploy insert without naming them.
constexpr std::array kBridgeDeploymentMigrations = {
    Migration{"settings-0003-bridge-deployment", "CREATE TABLE bridge_deployment ("
                                                 " id INTEGER PRIMARY KEY CHECK (id = 1),"
                                                 " bridge_dir TEXT NOT NULL,"
                                                 " state TEXT NOT NULL,"
                                                 " version TEXT NOT NULL,"
                                                 " running_version TEXT NOT NULL DEFAULT '',"
                                                 " available_version TEXT NOT NULL DEFAULT '');"},
};

constexpr std::array<std::string_view, 8> kStates = {
    "connected",          "installed_not_running", "update_required", "restart_required",
    "deployment_invalid", "unverifiable",          "bundle_invalid",  "not_installed"};

constexpr std::string_view kBridgeScript =
    "-- Quillarby Bridge: started by REAPER; talks to the Quillarby desktop program.\n"
    "local version = \"1.0.0\"\n"
    "reaper.SetExtState(\"QuillarbyBridge\", \"version\", version, false)\n";

[[noreturn]] void unusable(const std::string& message) {
    throw ApiError(http::status::unprocessable_entity, "invalid_bridge_dir", message);
}

// Writes through a temporary file renamed into place, so a failure leaves no half bundle file.
void write_file(const fs::path& path, std::string_view content) {
    // The temporary file sits in the target's own folder, so the rename stays on one file system:
    // bridge.json is first written as bridge.json.partial.
    const fs::path temporary = path.string() + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Closing flushes the buffer, so a full disk may show up only here; the stream must be
        // tested after this call.
        out.close();
        if (!out) {
            // A separate error code keeps a failed cleanup from hiding the write failure that is
            // reported.
            std::error_code ignored;
            fs::remove(temporary, ignored);
            unusable("The Bridge could not be written into this folder.");
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        unusable("The Bridge could not be written into this folder.");
    }
}

void write_bundle(const fs::path& resource) {
    std::error_code error;
    // The bundle folder is two levels deep, and create_directories makes both; levels that already
    // exist are no error.
    const fs::path bundle = resource / fs::path(std::string(kBridgeBundleFolder));
    fs::create_directories(bundle, error);
    if (error)
        unusable("The Bridge could not be written into this folder.");
    write_file(bundle / "quillarby_bridge.lua", kBridgeScript);
    write_file(bundle / "bridge.json",
               json({{"name", "Quillarby Bridge"}, {"version", kBridgeVersion}}).dump(2) + "\n");
}

fs::path checked_folder(const std::string& requested) {
    const fs::path folder(requested);
    std::error_code error;
    // A relative path would depend on the working directory of the process, so it is refused
    // before the disk is looked at.
    if (!folder.is_absolute())
        unusable("Choose the REAPER resource folder by its full path.");
    // With an error code the check answers false instead of throwing, so a folder that cannot be
    // examined gets the same answer as a missing one.
    if (!fs::is_directory(folder, error))
        unusable("This folder does not exist.");
    return folder.lexically_normal();
}

} // namespace

std::span<const Migration> bridge_deployment_migrations() {
    return kBridgeDeploymentMigrations;
}

bool is_bridge_state(std::string_view state) {
    return std::find(kStates.begin(), kStates.end(), state) != kStates.end();
}

ResourceFolderFinder standard_resource_folder(std::string test_override) {
    // The environment and the disk are read on each call, not when the finder is built, so a
    // folder created later is still found.
    return [test_override = std::move(test_override)]() -> std::optional<fs::path> {
        if (test_override == "none")
            return std::nullopt;
        // The first source that is set decides alone: when XDG_CONFIG_HOME is set but holds no
        // REAPER folder, HOME is not tried.
        fs::path folder;
        if (!test_override.empty()) {
            folder = test_override;
        } else if (const auto config = process_env("XDG_CONFIG_HOME"); config && !config->empty()) {
            folder = fs::path(*config) / "REAPER";
        } else if (const auto home = process_env("HOME"); home && !home->empty()) {
            folder = fs::path(*home) / ".config" / "REAPER";
        } else {
            return std::nullopt;
        }
        std::error_code error;
        // The test override passes through this check too, so a relative or missing override
        // counts as no folder.
        if (!folder.is_absolute() || !fs::is_directory(folder, error))
            return std::nullopt;
        return folder;
    };
}

json BridgeDeployment::deploy(const std::string& requested) {
    fs::path folder;
    if (requested.empty()) {
        const auto found = find_standard_();
        if (!found)
            throw ApiError(http::status::not_found, "reaper_resource_not_found",
                           "The REAPER resource folder was not found. Choose it by hand.");
        folder = *found;
    } else {
        folder = checked_folder(requested);
    }
    write_bundle(folder);
    const std::string dir = folder.string();
    store_.with([&dir](Database& db) {
        // A repeated deployment updates the row with id 1. It clears available_version but leaves
        // running_version as recorded, because writing files does not change what is running.
        db.prepare("INSERT INTO bridge_deployment (id, bridge_dir, state, version) VALUES (1, ?1,"
                   " 'installed_not_running', ?2) ON CONFLICT (id) DO UPDATE SET"
                   " bridge_dir = excluded.bridge_dir, state = excluded.state,"
                   " version = excluded.version, available_version = ''")
            .bind(1, dir)
            .bind(2, kBridgeVersion)
            .run();
    });
    return {{"bridgeDir", dir},
            {"state", "installed_not_running"},
            {"installed", true},
            {"version", kBridgeVersion}};
}

void BridgeDeployment::describe(json& view) {
    auto& bridge = view["bridge"];
    store_.with([&bridge](Database& db) {
        auto select = db.prepare("SELECT bridge_dir, state, running_version, available_version"
                                 " FROM bridge_deployment WHERE id = 1");
        // Without a row the view keeps the values it came with.
        if (!select.step())
            return;
        // A folder saved in the preferences wins; the recorded one only fills an empty field. The
        // bridge section must already be an object here, because value() throws on other types.
        if (bridge.value("bridgeDir", std::string()).empty())
            bridge["bridgeDir"] = select.column_text(0);
        bridge["state"] = select.column_text(1);
        bridge["installed"] = true;
        bridge["runningVersion"] = select.column_text(2);
        bridge["availableVersion"] = select.column_text(3);
    });
}

void BridgeDeployment::set_state(const std::string& state, const std::string& running_version,
                                 const std::string& available_version) {
    store_.with([&](Database& db) {
        // No deployment is stored as the absence of a row, so describe then changes nothing.
        if (state == "not_installed") {
            db.exec("DELETE FROM bridge_deployment");
            return;
        }
        // On an existing row, bridge_dir and version keep their values. The empty folder is used
        // only when no deployment was recorded before.
        db.prepare("INSERT INTO bridge_deployment (id, bridge_dir, state, version,"
                   " running_version, available_version) VALUES (1, '', ?1, ?2, ?3, ?4)"
                   " ON CONFLICT (id) DO UPDATE SET state = excluded.state,"
                   " running_version = excluded.running_version,"
                   " available_version = excluded.available_version")
            .bind(1, state)
            .bind(2, kBridgeVersion)
            .bind(3, running_version)
            .bind(4, available_version)
            .run();
    });
}

} // namespace quillarby::sidecar
