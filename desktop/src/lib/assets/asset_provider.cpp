/*
 * Reads the embedded table without changing it. Files are unpacked afresh on each get, with no
 * cache, so a repeated request pays for decompression again, while iter hands out the packed form.
 */
#include "asset_provider.h"

#include "brotli_unpack.h"

namespace quillarby::desktop {

std::optional<std::vector<std::uint8_t>> AssetProvider::get(std::string_view key) const {
    const PackedBytes* packed = table_.files.find(key);
    if (packed == nullptr) {
        return std::nullopt;
    }
    return brotli_unpack(*packed);
}

std::vector<PackedAsset> AssetProvider::iter() const {
    std::vector<PackedAsset> assets;
    table_.files.for_each([&](std::string_view path, PackedBytes packed) {
        assets.push_back({path, packed});
    });
    return assets;
}

std::vector<PolicySource> AssetProvider::policy_sources(std::string_view page_key) const {
    std::vector<PolicySource> sources(table_.global_sources.begin(), table_.global_sources.end());
    // A key that is no page finds nothing here and gets just the global sources.
    if (const auto* own = table_.page_sources.find(page_key)) {
        sources.insert(sources.end(), own->begin(), own->end());
    }
    return sources;
}

} // namespace quillarby::desktop
