#pragma once
// A small dist folder written by the test, packed by the packer's own code, and viewed as an
// `EmbeddedAssetTable` without compiling a generated source.

#include "../fakes.h"
#include "asset_packing.h"
#include "assets/embedded_asset_table.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop::testing {

/// The policy the app configures (the host core owns the real constant).
inline constexpr std::string_view configured_policy =
    "default-src 'self'; connect-src 'self' http://127.0.0.1:* ws://127.0.0.1:*; img-src 'self' "
    "data: blob:; media-src 'self' blob:; style-src 'self' 'unsafe-inline'";

struct FixtureFile {
    std::string path; ///< "/"-rooted
    std::string content;
};

/// Three pages, three scripts, a stylesheet and binary files larger than one 4,096-byte window.
std::vector<FixtureFile> standard_fixture_files();

void write_dist(const std::filesystem::path& dist, const std::vector<FixtureFile>& files);

class FixtureTable {
public:
    explicit FixtureTable(std::vector<FixtureFile> files = standard_fixture_files());

    EmbeddedAssetTable table() const;
    const packing::PackedAssets& packed() const { return assets_; }
    const std::vector<FixtureFile>& files() const { return files_; }
    /// Puts `stream` in place of the packed bytes of `path`.
    void replace_packed(std::string_view path, std::vector<std::uint8_t> stream);

private:
    void build_views();

    std::vector<FixtureFile> files_;
    packing::PackedAssets assets_;
    std::vector<PerfectHashSlot<PackedBytes>> file_slots_;
    std::vector<PolicySource> global_sources_;
    std::vector<PerfectHashSlot<std::span<const PolicySource>>> page_slots_;
};

} // namespace quillarby::desktop::testing
