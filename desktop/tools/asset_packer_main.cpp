// quillarby_asset_packer DIST OUTPUT.cpp [--quality N] [--manifest MANIFEST]
// Packs the web build's output folder into the C++ source of the embedded asset table, and
// optionally writes the table's manifest (each file's SHA-256 and path).

#include "asset_packing.h"
#include "table_source_writer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view usage =
    "usage: quillarby_asset_packer DIST OUTPUT.cpp [--quality N] [--manifest MANIFEST]";

/// Writes `output` beside itself and renames it, so that a failed run never leaves a half file.
void write_whole(const std::filesystem::path& output,
                 const std::function<void(std::ostream&)>& write) {
    using quillarby::desktop::packing::PackingError;
    // The suffix is appended, so `table.cpp` becomes `table.cpp.partial` in the same folder, and
    // the rename stays within one file system.
    const std::filesystem::path partial = output.string() + ".partial";
    {
        // The enclosing block ends the stream's life before the rename, because Windows may refuse
        // to rename a file that is still open.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        write(out);
        // Flushing first brings out errors such as a full disk while they can still be checked. A
        // failed open also leaves the stream in a failed state, so the one check below covers it
        // too.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(partial);
            throw PackingError("cannot write " + partial.string());
        }
    }
    std::filesystem::rename(partial, output);
}

int pack(const std::filesystem::path& dist, const std::filesystem::path& output, int quality,
         const std::optional<std::filesystem::path>& manifest) {
    using namespace quillarby::desktop::packing;
    // Packing finishes before either output is opened, so an error here leaves the files of an
    // earlier run as they were.
    const PackedAssets assets = pack_dist_folder(dist, quality);
    write_whole(output, [&](std::ostream& out) { write_table_source(assets, out); });
    if (manifest) {
        write_whole(*manifest, [&](std::ostream& out) { out << manifest_text(assets); });
    }
    std::size_t packed = 0;
    std::size_t unpacked = 0;
    for (const PackedFile& file : assets.files) {
        packed += file.packed.size();
        unpacked += file.unpacked_size;
    }
    std::cout << "quillarby_asset_packer: " << assets.files.size() << " files, " << packed
              << " bytes packed for " << unpacked << " unpacked\n";
    return EXIT_SUCCESS;
}

// Answers nothing for text that is not a number or overflows an int, where `std::stoi` throws, and
// for numbers outside 0 to 11, such as 12 or -1.
std::optional<int> parse_quality(const char* text) {
    try {
        const int quality = std::stoi(text);
        if (quality >= 0 && quality <= 11) {
            return quality;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << usage << '\n';
        return 2;
    }
    int quality = quillarby::desktop::packing::default_quality;
    std::optional<std::filesystem::path> manifest;
    // Options come as name and value pairs after the two paths, hence the step of 2. With
    // `--quality` as the last argument, `i + 1` equals `argc` and the usage is shown. A repeated
    // option overrides the earlier one.
    for (int i = 3; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc || (option != "--quality" && option != "--manifest")) {
            std::cerr << usage << '\n';
            return 2;
        }
        if (option == "--manifest") {
            manifest = argv[i + 1];
            continue;
        }
        const std::optional<int> parsed = parse_quality(argv[i + 1]);
        if (!parsed) {
            std::cerr << "quillarby_asset_packer: the quality must be 0 to 11\n";
            return 2;
        }
        quality = *parsed;
    }
    // Failures while packing or writing end with EXIT_FAILURE, while a wrong command line has
    // already returned 2, so a calling build script can tell them apart.
    try {
        return pack(argv[1], argv[2], quality, manifest);
    } catch (const std::exception& error) {
        std::cerr << "quillarby_asset_packer: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
