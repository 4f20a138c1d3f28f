// quillarby-demo-tools <folder>: writes a small tool package catalogue for the demo run (a
// manifest and the files of three packages, filled with deterministic bytes), so that the tools
// module has something to install. Nothing in it is a real model.

#include "tools/file_digest.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The size sets both how many bytes are generated and the sizeBytes value in the manifest, so the
// two agree.
struct DemoFile {
    const char* path;
    std::size_t size;
};

// package_id and version also serve as folder names, so they must be valid path components, and
// each pair must be unique or packages would share a folder.
struct DemoPackage {
    const char* package_id;
    const char* version;
    const char* name;
    const char* description_en;
    const char* description_zh;
    const char* capability;
    const char* status;
    std::vector<const char*> reasons;
    bool download_available;
    std::vector<DemoFile> files;
};

// Takes the top 8 bits of one xorshift step for each byte, so the same size and seed give the same
// bytes. A seed of zero would yield only zero bytes.
std::string demo_bytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Replaces an existing file. A folder that cannot be created throws, which main catches, while a
// failed open or write is reported as false.
bool write_file(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillarby-demo-tools <folder>\n";
        return 2;
    }
    const fs::path folder = argv[1];
    const std::vector<DemoPackage> packages = {
        {"demo-scene-understanding",
         "1.0.0",
         "Scene Understanding (demo)",
         "Describes what happens in a video shot.",
         "描述视频镜头中的画面。",
         "video_semantic",
         "recommended",
         {"validated_acceleration"},
         true,
         {{"weights/model.bin", 24 * 1024 * 1024}, {"config.json", 2048}}},
        {"demo-caption-reader",
         "0.9.0",
         "Caption Reader (demo)",
         "Reads text burned into video frames.",
         "识别视频画面中的文字。",
         "video_ocr",
         "compatible_slow",
         {"cpu_available"},
         true,
         {{"ocr.bin", 12 * 1024 * 1024}}},
        {"demo-motion-tags",
         "0.1.0",
         "Motion Tags (demo)",
         "Tags motion in a shot.",
         "标注镜头中的运动。",
         "video_semantic",
         "unknown",
         {},
         false,
         {{"motion.bin", 4096}}},
    };
    try {
        json list = json::array();
        // Goes up by one per file across all packages, so files differ in content. Inserting a
        // file before others shifts their seeds and so changes their bytes and digests.
        std::uint32_t seed = 2463534242u;
        for (const auto& package : packages) {
            json files = json::array();
            for (const auto& file : package.files) {
                const auto bytes = demo_bytes(file.size, seed++);
                // The first file lands in demo-scene-understanding/1.0.0/weights/model.bin under
                // the given folder; write_file creates the levels in between.
                if (!write_file(folder / package.package_id / package.version / file.path, bytes)) {
                    std::cerr << "quillarby-demo-tools: cannot write into " << folder << "\n";
                    return 1;
                }
                // A fresh digest for each file, fed with the same buffer that was written, so the
                // manifest hash describes that content.
                quillarby::sidecar::Sha256 digest;
                digest.update(bytes.data(), bytes.size());
                // The path is recorded relative to the version folder, not to the catalogue root.
                files.push_back(
                    {{"path", file.path}, {"sizeBytes", file.size}, {"sha256", digest.hex()}});
            }
            // An empty reasons vector becomes an empty JSON array, so the key is present for every
            // package. Moving files is fine because each pass builds a new array.
            list.push_back(
                {{"packageId", package.package_id},
                 {"version", package.version},
                 {"name", package.name},
                 {"publisher", "Quillarby demo"},
                 {"descriptionEn", package.description_en},
                 {"descriptionZh", package.description_zh},
                 {"capability", package.capability},
                 {"downloadAvailable", package.download_available},
                 {"assessment", {{"status", package.status}, {"reasons", package.reasons}}},
                 {"files", std::move(files)}});
        }
        // Written last, so a run that fails on a package file returns before it touches the
        // manifest. The argument 2 to dump indents the JSON by two spaces.
        if (!write_file(
                folder / "manifest.json",
                json({{"refreshAvailable", true}, {"packages", std::move(list)}}).dump(2))) {
            std::cerr << "quillarby-demo-tools: cannot write the manifest into " << folder << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "quillarby-demo-tools: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
