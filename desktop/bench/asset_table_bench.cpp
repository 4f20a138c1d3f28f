// Prints the embedded asset table's packed and unpacked sizes and the time of one `get` of its
// largest file (median of N runs; N is the first argument, 51 by default).

#include "assets/asset_provider.h"
#include "assets/embedded_assets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quillarby::desktop;

// Decodes each asset of the table once to sum the sizes and pick out the largest, then times
// repeated `get` calls on that one path. The timings are collected first and sorted afterwards, so
// that median, minimum and maximum can be read by position. An asset that does not decode ends the
// run with a failure status before any figure is printed.
int main(int argc, char** argv) {
    // `atoi` gives 0 for text that is not a number, and `max` raises that to 1, so at least one
    // timing exists for `front`, `back` and the median.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    const AssetProvider provider(embedded_asset_table());

    std::size_t packed_total = 0;
    std::size_t unpacked_total = 0;
    std::string largest;
    std::size_t largest_size = 0;
    std::size_t largest_packed = 0;
    const std::vector<PackedAsset> assets = provider.iter();
    for (const PackedAsset& asset : assets) {
        const auto bytes = provider.get(asset.path);
        if (!bytes) {
            // The length is passed along because a path view need not end in a null character.
            std::fprintf(stderr, "%.*s does not decode\n", static_cast<int>(asset.path.size()),
                         asset.path.data());
            return EXIT_FAILURE;
        }
        packed_total += asset.packed.size();
        unpacked_total += bytes->size();
        if (bytes->size() > largest_size) {
            largest_size = bytes->size();
            largest_packed = asset.packed.size();
            largest = std::string(asset.path);
        }
    }
    std::printf("files:            %zu\n", assets.size());
    std::printf("packed bytes:     %zu\n", packed_total);
    std::printf("unpacked bytes:   %zu\n", unpacked_total);
    std::printf("packed/unpacked:  %.1f %%\n",
                unpacked_total ? 100.0 * static_cast<double>(packed_total) / unpacked_total : 0.0);

    std::vector<double> micros;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto bytes = provider.get(largest);
        const auto end = std::chrono::steady_clock::now();
        if (!bytes) {
            return EXIT_FAILURE;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    // The median is read by index, so the order matters: 51 runs give index 25, the exact middle,
    // while 4 runs give index 2, the upper of the two middle values.
    std::sort(micros.begin(), micros.end());
    std::printf("largest file:     %s (%zu packed, %zu unpacked bytes)\n", largest.c_str(),
                largest_packed, largest_size);
    std::printf("get of largest:   %.1f us median of %d (min %.1f, max %.1f)\n",
                micros[micros.size() / 2], runs, micros.front(), micros.back());
    return EXIT_SUCCESS;
}
