#pragma once
// The operations the asset protocol calls on the embedded table.

#include "embedded_asset_table.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

struct PackedAsset {
    std::string_view path;
    PackedBytes packed;
};

class AssetProvider {
public:
    explicit AssetProvider(EmbeddedAssetTable table) noexcept : table_(table) {}

    /// Nothing to prepare: the table is complete when the build ends.
    void setup() const noexcept {}

    /// The unpacked bytes of the file `key` (a "/"-rooted path, compared byte for byte), or
    /// nothing when the table has no such file or its stream does not decode.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

    /// Every file with its packed bytes, in slot order, without decompressing.
    std::vector<PackedAsset> iter() const;

    /// The global sources in their order, then the page's own ones when `page_key` is a page.
    std::vector<PolicySource> policy_sources(std::string_view page_key) const;

    const EmbeddedAssetTable& table() const noexcept { return table_; }

private:
    EmbeddedAssetTable table_;
};

} // namespace quillarby::desktop
