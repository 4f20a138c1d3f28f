#pragma once
// The table of this build's web UI. Defined by the source that the asset packer writes at build
// time (library quillarby_embedded_assets).

#include "embedded_asset_table.h"

namespace quillarby::desktop {

/// The compiled-in web UI; only references to constant data, nothing allocated.
EmbeddedAssetTable embedded_asset_table() noexcept;

} // namespace quillarby::desktop
