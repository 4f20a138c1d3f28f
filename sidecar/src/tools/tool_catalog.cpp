/*
 * Turns the catalogue folder's manifest into ToolPackage records and converts file lists to and
 * from JSON. read_tool_catalog() checks the document as a whole, then hands each entry to
 * package_of(), which uses text_of() for plain fields and file_of() for its files. A fault in the
 * document ends the read with a text, whereas a fault in one entry costs only that entry and adds
 * a notice. file_of() also reads the stored lists, so both sources pass the same checks and end
 * with lower-case digests.
 */
#include "tools/tool_catalog.h"

#include "http/json_body.h"
#include "tools/file_digest.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace quillarby::sidecar {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kManifestName = "manifest.json";

// A missing key and a value that is not a string both read as empty text, so callers test for
// empty() alone.
std::string text_of(const json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// All three fields must be present with the right type. The parser keeps non-negative integers as
// unsigned, so a sizeBytes of 12 passes while -1, 1.5 and "12" are refused.
std::optional<ToolFile> file_of(const json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const auto path = entry.find("path");
    const auto size = entry.find("sizeBytes");
    const auto digest = entry.find("sha256");
    if (path == entry.end() || !path->is_string() || size == entry.end() ||
        !size->is_number_unsigned() || digest == entry.end() || !digest->is_string() ||
        !is_sha256_hex(digest->get<std::string>())) {
        return std::nullopt;
    }
    auto hex = digest->get<std::string>();
    // check_tool_files() compares this text with Sha256::hex(), which writes lower case, so an
    // upper-case digest would otherwise never match. The lambda takes unsigned char because
    // std::tolower is undefined for negative values.
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ToolFile{path->get<std::string>(), size->get<std::uint64_t>(), std::move(hex)};
}

// The string alternative is the reason for refusing the entry, worded so that read_tool_catalog()
// can put it in a notice. Optional fields never refuse an entry; an empty name falls back to the
// package id.
std::variant<ToolPackage, std::string> package_of(const json& entry) {
    if (!entry.is_object()) {
        return std::string("an entry is not an object");
    }
    ToolPackage package;
    package.package_id = text_of(entry, "packageId");
    package.version = text_of(entry, "version");
    if (package.package_id.empty() || package.version.empty()) {
        return std::string("an entry has no packageId or version");
    }
    const auto label = package.package_id + " " + package.version;
    package.name = text_of(entry, "name");
    if (package.name.empty()) {
        package.name = package.package_id;
    }
    package.publisher = text_of(entry, "publisher");
    package.description_en = text_of(entry, "descriptionEn");
    package.description_zh = text_of(entry, "descriptionZh");
    package.capability = text_of(entry, "capability");
    // Only an explicit false turns this off: a missing key or a value of another type counts as
    // available, unlike the struct's own default of false.
    const auto available = entry.find("downloadAvailable");
    package.download_available =
        available == entry.end() || !available->is_boolean() || available->get<bool>();
    if (const auto assessment = entry.find("assessment");
        assessment != entry.end() && assessment->is_object()) {
        const auto status = text_of(*assessment, "status");
        if (!status.empty()) {
            package.assessment_status = status;
        }
        if (const auto reasons = assessment->find("reasons");
            reasons != assessment->end() && reasons->is_array()) {
            for (const auto& reason : *reasons) {
                if (reason.is_string()) {
                    package.assessment_reasons.push_back(reason.get<std::string>());
                }
            }
        }
    }
    const auto files = entry.find("files");
    if (files == entry.end() || !files->is_array()) {
        return label + " has no file list";
    }
    for (const auto& item : *files) {
        auto file = file_of(item);
        if (!file) {
            return label + " has a file without path, sizeBytes or sha256";
        }
        // A file listed again is the same file: it is fetched, counted and sized once. Two
        // entries for one path that disagree cannot both be installed.
        const auto same_path =
            std::find_if(package.files.begin(), package.files.end(),
                         [&](const ToolFile& known) { return known.path == file->path; });
        // With a.bin listed twice at 10 bytes and the same digest, one record stays and
        // download_bytes() adds 10, not 20. If the second says 12 bytes, the whole package is
        // refused.
        if (same_path == package.files.end()) {
            package.files.push_back(std::move(*file));
        } else if (same_path->size_bytes != file->size_bytes || same_path->sha256 != file->sha256) {
            return label + " lists " + file->path + " twice with different contents";
        }
    }
    return package;
}

} // namespace

std::uint64_t ToolPackage::download_bytes() const {
    std::uint64_t total = 0;
    for (const auto& file : files) {
        total += file.size_bytes;
    }
    return total;
}

// Both texts must match exactly. The pointer leads into `packages`, so it is valid only until that
// vector changes or the catalogue is replaced.
const ToolPackage* ToolCatalog::find(std::string_view package_id, std::string_view version) const {
    for (const auto& package : packages) {
        if (package.package_id == package_id && package.version == version) {
            return &package;
        }
    }
    return nullptr;
}

// Id and version are joined as written, and an absolute part would replace `folder` altogether.
// install() therefore passes both through is_safe_name_part() before it calls this.
fs::path ToolCatalog::package_folder(const ToolPackage& package) const {
    return folder / package.package_id / package.version;
}

std::variant<ToolCatalog, std::string> read_tool_catalog(const fs::path& folder) {
    ToolCatalog catalog;
    catalog.folder = folder;
    if (folder.empty()) {
        return catalog;
    }
    const auto manifest = folder / kManifestName;
    std::error_code error;
    const auto size = fs::file_size(manifest, error);
    if (error) {
        return "cannot read " + manifest.string() + ": " + error.message();
    }
    // The size is tested before anything is loaded, which bounds the memory used here; a manifest
    // of exactly 4194304 bytes is still read.
    if (size > kMaxManifestBytes) {
        return manifest.string() + " is larger than 4 MiB";
    }
    std::ifstream in(manifest, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        return "cannot read " + manifest.string();
    }
    auto parsed = read_json(bytes.str());
    if (const auto* failure = std::get_if<JsonReadError>(&parsed)) {
        return manifest.string() + ": " + failure->message;
    }
    const auto& document = std::get<json>(parsed);
    // A document that is not an object gets the end iterator, so it is refused below together with
    // a missing or mistyped list.
    const auto packages = document.is_object() ? document.find("packages") : document.end();
    if (packages == document.end() || !packages->is_array()) {
        return manifest.string() + " has no package list";
    }
    const auto refresh = document.find("refreshAvailable");
    catalog.refresh_available =
        refresh == document.end() || !refresh->is_boolean() || refresh->get<bool>();
    // Only accepted entries enter this set. A malformed entry therefore does not block a later
    // good one with the same id and version, and among good ones the first wins.
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& entry : *packages) {
        auto package = package_of(entry);
        if (auto* reason = std::get_if<std::string>(&package)) {
            catalog.notices.push_back("tool catalogue: " + *reason + "; left out");
            continue;
        }
        auto& found = std::get<ToolPackage>(package);
        if (!seen.emplace(found.package_id, found.version).second) {
            catalog.notices.push_back("tool catalogue: " + found.package_id + " " + found.version +
                                      " is listed twice; the later entry is left out");
            continue;
        }
        catalog.packages.push_back(std::move(found));
    }
    return catalog;
}

json tool_files_json(const std::vector<ToolFile>& files) {
    json list = json::array();
    for (const auto& file : files) {
        list.push_back(
            {{"path", file.path}, {"sizeBytes", file.size_bytes}, {"sha256", file.sha256}});
    }
    return list;
}

// A value that is not an array, such as the discarded result of a failed parse, gives an empty
// list rather than an exception.
std::vector<ToolFile> tool_files_from_json(const json& list) {
    std::vector<ToolFile> files;
    if (!list.is_array()) {
        return files;
    }
    for (const auto& entry : list) {
        if (auto file = file_of(entry)) {
            files.push_back(std::move(*file));
        }
    }
    return files;
}

} // namespace quillarby::sidecar
