#pragma once
// Writes the C++ source that defines `embedded_asset_table()` from packed assets.

#include "asset_packing.h"

#include <ostream>

namespace quillarby::desktop::packing {

/// Constant arrays for the packed files, the digests and both maps' slots, and the function
/// that returns the table as references to them.
void write_table_source(const PackedAssets& assets, std::ostream& out);

} // namespace quillarby::desktop::packing
