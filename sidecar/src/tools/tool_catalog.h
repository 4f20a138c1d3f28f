#pragma once
// The package catalogue: a local folder holding `manifest.json` and, per package, the folder
// `<packageId>/<version>/` with the package's files. Nothing is downloaded; "download" means
// copying from this folder.
//
// manifest.json:
//   {"refreshAvailable": true,
//    "packages": [{"packageId", "version", "name", "publisher", "descriptionEn", "descriptionZh",
//                  "capability", "downloadAvailable", "assessment": {"status", "reasons"},
//                  "files": [{"path", "sizeBytes", "sha256"}]}]}

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct ToolFile {
    /// Relative name inside the package folder and inside the installation (checked when used).
    std::string path;
    std::uint64_t size_bytes = 0;
    std::string sha256;
};

struct ToolPackage {
    std::string package_id;
    std::string version;
    std::string name;
    std::string publisher;
    std::string description_en;
    std::string description_zh;
    std::string capability;
    bool download_available = false;
    std::string assessment_status = "unknown";
    std::vector<std::string> assessment_reasons;
    std::vector<ToolFile> files;

    std::uint64_t download_bytes() const;
};

struct ToolCatalog {
    /// The catalogue folder; empty when none was given.
    std::filesystem::path folder;
    std::vector<ToolPackage> packages;
    bool refresh_available = false;
    /// Entries of the manifest that were left out, with the reason.
    std::vector<std::string> notices;

    const ToolPackage* find(std::string_view package_id, std::string_view version) const;
    /// The folder holding one package's files.
    std::filesystem::path package_folder(const ToolPackage& package) const;
};

/// The largest manifest read.
inline constexpr std::uintmax_t kMaxManifestBytes = 4 * 1024 * 1024;

/// Reads the catalogue folder's manifest. An empty `folder` gives an empty catalogue without
/// refresh. A missing, oversized or malformed manifest is answered as text. Package entries that
/// lack a field or repeat an id and version are left out with a notice; file names are kept as
/// written and checked when a job uses them.
std::variant<ToolCatalog, std::string> read_tool_catalog(const std::filesystem::path& folder);

/// The files as the catalogue answer lists them.
nlohmann::json tool_files_json(const std::vector<ToolFile>& files);
/// The files from a stored list (the inverse of tool_files_json); entries that do not fit are
/// dropped.
std::vector<ToolFile> tool_files_from_json(const nlohmann::json& list);

} // namespace quillarby::sidecar
