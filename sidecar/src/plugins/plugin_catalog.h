#pragma once
// The stand-in's plug-in catalogue: a folder with `plugins.json` and the pictures it names.
//
// plugins.json: {"plugins": [entry, …], "capturePicture": picture}
// entry: {"id", "name", "creator", "category", "function", "format", "source", "fileVersion",
//         "captureStatus", "captureError", "picture": picture, "listed" (default true: false
//         only shows with includeHidden), "afterScan" (default false: shows only after a scan),
//         "captureOutcome" ("ready" default, "failed" or "skipped"), "captureReason"}
// picture: {"file" (a plain file name inside the folder), "width", "height", "source",
//           "freshness"}

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct CataloguePicture {
    std::filesystem::path file;
    int width = 0;
    int height = 0;
    std::string source;
    std::string freshness = "current";
};

struct CatalogueEntry {
    std::string id;
    std::string name;
    std::string creator;
    std::string category;
    std::string function = "effect";
    std::string format;
    std::string source;
    std::string file_version;
    std::string capture_status;
    std::string capture_error;
    std::optional<CataloguePicture> picture;
    bool listed = true;
    bool after_scan = false;
    std::string capture_outcome = "ready";
    std::string capture_reason;
    /// Listed by the plug-in host: the module file or bundle and the class within it (the
    /// host captures these; entries of the catalogue folder have neither).
    std::filesystem::path host_module;
    std::string host_class_id;
};

struct PluginCatalogue {
    std::vector<CatalogueEntry> entries;
    /// The picture a capture produces.
    std::optional<CataloguePicture> capture_picture;
};

/// The text member `key` of a JSON object, else `fallback`.
std::string json_text(const nlohmann::json& object, const char* key, std::string fallback = {});

/// A file's bytes; nothing when it cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

/// Reads the catalogue folder; an empty path gives an empty catalogue. Problems (an unreadable
/// file, a malformed entry, a picture name leaving the folder) are added to `notices` and the
/// entry or picture left out.
PluginCatalogue read_plugin_catalogue(const std::filesystem::path& folder,
                                      std::vector<std::string>& notices);

} // namespace quillarby::sidecar
