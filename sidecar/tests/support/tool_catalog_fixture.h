#pragma once
// A small tool catalogue written into a test folder: packages of given files with their digests.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace quillarby::sidecar::testing {

struct FixtureFile {
    std::string path;
    std::string content;
    /// Listed instead of the content's digest when set (a file that does not match).
    std::string listed_sha256 = {};
};

struct FixturePackage {
    std::string package_id;
    std::string version;
    std::vector<FixtureFile> files;
    /// Merged into the manifest entry (name, assessment, downloadAvailable, …).
    nlohmann::json extra = nlohmann::json::object();
};

/// Writes `<folder>/manifest.json` and each package's files under `<folder>/<id>/<version>/`
/// (files whose names would leave that folder are listed but not written).
void write_tool_catalog(const std::filesystem::path& folder,
                        const std::vector<FixturePackage>& packages);

/// The SHA-256 of a text as hex.
std::string sha256_hex(const std::string& text);

} // namespace quillarby::sidecar::testing
