/*
 * Writes a catalogue manifest along with the files it lists, so that code working on a catalogue
 * folder has real files to open and hash. Sizes and digests are worked out from each file's
 * content as the packages are walked, and the manifest is written once all entries are collected.
 */
#include "tool_catalog_fixture.h"

#include "sound_fixtures.h"
#include "tools/file_digest.h"
#include "tools/tool_paths.h"

namespace quillarby::sidecar::testing {

std::string sha256_hex(const std::string& text) {
    Sha256 digest;
    digest.update(text.data(), text.size());
    return digest.hex();
}

void write_tool_catalog(const std::filesystem::path& folder,
                        const std::vector<FixturePackage>& packages) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& package : packages) {
        nlohmann::json files = nlohmann::json::array();
        for (const auto& file : package.files) {
            // A listed digest replaces the hash alone. The size still comes from the content, so
            // such a file disagrees with its entry in the digest only.
            files.push_back({{"path", file.path},
                             {"sizeBytes", file.content.size()},
                             {"sha256", file.listed_sha256.empty() ? sha256_hex(file.content)
                                                                   : file.listed_sha256}});
            if (is_safe_relative_name(file.path)) {
                write_text_file(folder / package.package_id / package.version / file.path,
                                file.content);
            }
        }
        nlohmann::json entry = {
            {"packageId", package.package_id},
            {"version", package.version},
            {"name", package.package_id + " model"},
            {"publisher", "Fixture Labs"},
            {"descriptionEn", "A test package."},
            {"descriptionZh", "测试包。"},
            {"capability", "video_semantic"},
            {"downloadAvailable", true},
            {"assessment", {{"status", "recommended"}, {"reasons", {"cpu_available"}}}},
            {"files", std::move(files)}};
        // Applied after the defaults so that the fixture's own keys win. Whole top-level values
        // are replaced: an assessment given here has to bring its own reasons, as the default ones
        // go with the old object.
        entry.update(package.extra);
        list.push_back(std::move(entry));
    }
    write_text_file(
        folder / "manifest.json",
        nlohmann::json({{"refreshAvailable", true}, {"packages", std::move(list)}}).dump(2));
}

} // namespace quillarby::sidecar::testing
