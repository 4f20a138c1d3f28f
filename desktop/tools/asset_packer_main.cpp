// quillarby_asset_packer DIST OUTPUT.cpp [--quality N]
// Packs the web build's output folder into the C++ source of the embedded asset table.

#include "asset_packing.h"
#include "table_source_writer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view usage = "usage: quillarby_asset_packer DIST OUTPUT.cpp [--quality N]";

int pack(const std::filesystem::path& dist, const std::filesystem::path& output, int quality) {
    using namespace quillarby::desktop::packing;
    const PackedAssets assets = pack_dist_folder(dist, quality);
    // Written beside the target and renamed, so that a failed run never leaves a half source.
    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        write_table_source(assets, out);
        out.flush();
        if (!out) {
            std::filesystem::remove(partial);
            throw PackingError("cannot write " + partial.string());
        }
    }
    std::filesystem::rename(partial, output);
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string_view(argv[3]) == "--quality")) {
        std::cerr << usage << '\n';
        return 2;
    }
    int quality = quillarby::desktop::packing::default_quality;
    if (argc == 5) {
        try {
            quality = std::stoi(argv[4]);
        } catch (const std::exception&) {
            quality = -1;
        }
        if (quality < 0 || quality > 11) {
            std::cerr << "quillarby_asset_packer: the quality must be 0 to 11\n";
            return 2;
        }
    }
    try {
        return pack(argv[1], argv[2], quality);
    } catch (const std::exception& error) {
        std::cerr << "quillarby_asset_packer: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
