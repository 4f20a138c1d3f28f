/*
 * Loads a folder's plugins.json into catalogue entries and carries on past bad content, so a
 * caller gets a smaller catalogue rather than an error. json_text, size_of and flag_of return a
 * fallback for a missing or wrongly typed member, which is why an entry needs nothing but a unique
 * id. picture_of ties picture names to the folder. json_text and read_file_bytes are shared with
 * the code that reads the plug-in host's output.
 */
#include "plugins/plugin_catalog.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Only a JSON integer counts: "640" and 640.0 both give 0.
int size_of(const json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_number_integer() ? found->get<int>() : 0;
}

bool flag_of(const json& entry, const char* key, bool fallback) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

/// A picture whose file is a plain name inside the folder; anything else is left out.
std::optional<CataloguePicture> picture_of(const json& value, const std::filesystem::path& folder,
                                           std::vector<std::string>& notices) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto name = json_text(value, "file");
    const std::filesystem::path relative(name);
    // A separator anywhere gives the path a parent, so "a/b.png" and "../b.png" are refused here;
    // a bare "." or ".." has no parent and must be named separately. Whether the file exists is
    // not checked.
    if (name.empty() || relative.has_parent_path() || relative.is_absolute() || name == "." ||
        name == "..") {
        notices.push_back("plug-in catalogue: picture name \"" + name + "\" ignored");
        return std::nullopt;
    }
    CataloguePicture picture;
    picture.file = folder / relative;
    picture.width = size_of(value, "width");
    picture.height = size_of(value, "height");
    picture.source = json_text(value, "source");
    picture.freshness = json_text(value, "freshness", "current");
    return picture;
}

} // namespace

std::string json_text(const json& object, const char* key, std::string fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // An empty file gives an empty string, not nothing, so a caller that needs content has to test
    // for both.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

PluginCatalogue read_plugin_catalogue(const std::filesystem::path& folder,
                                      std::vector<std::string>& notices) {
    PluginCatalogue catalogue;
    if (folder.empty()) {
        return catalogue;
    }
    std::ifstream file(folder / "plugins.json");
    // With exceptions off, broken JSON comes back as a discarded value and ends in the same notice
    // as a missing file.
    const json document = json::parse(file, nullptr, false);
    if (!file || document.is_discarded() || !document.is_object()) {
        notices.push_back("plug-in catalogue: " + (folder / "plugins.json").string() +
                          " is missing or not a JSON object");
        return catalogue;
    }
    if (const auto found = document.find("capturePicture"); found != document.end()) {
        catalogue.capture_picture = picture_of(*found, folder, notices);
    }
    const auto entries = document.find("plugins");
    // Without a plugins array the capture picture read above is still returned.
    if (entries == document.end() || !entries->is_array()) {
        return catalogue;
    }
    std::set<std::string> seen;
    for (const auto& value : *entries) {
        const auto id = value.is_object() ? json_text(value, "id") : std::string();
        // The first entry with an id wins and later ones are dropped with a notice. An empty id is
        // caught before the insert, so it never enters the set.
        if (id.empty() || !seen.insert(id).second) {
            notices.push_back("plug-in catalogue: an entry without a unique id was ignored");
            continue;
        }
        CatalogueEntry entry;
        entry.id = id;
        entry.name = json_text(value, "name", id);
        entry.creator = json_text(value, "creator");
        entry.category = json_text(value, "category");
        entry.function = json_text(value, "function", "effect");
        entry.format = json_text(value, "format");
        entry.source = json_text(value, "source");
        entry.file_version = json_text(value, "fileVersion");
        entry.capture_status = json_text(value, "captureStatus");
        entry.capture_error = json_text(value, "captureError");
        // A refused picture costs the entry only its picture; the entry itself is still added.
        if (const auto picture = value.find("picture"); picture != value.end()) {
            entry.picture = picture_of(*picture, folder, notices);
        }
        // An entry that leaves these out is listed without a scan, and its capture outcome is
        // "ready".
        entry.listed = flag_of(value, "listed", true);
        entry.after_scan = flag_of(value, "afterScan", false);
        entry.capture_outcome = json_text(value, "captureOutcome", "ready");
        entry.capture_reason = json_text(value, "captureReason");
        catalogue.entries.push_back(std::move(entry));
    }
    return catalogue;
}

} // namespace quillarby::sidecar
