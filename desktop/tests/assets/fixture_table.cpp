/*
 * Builds the in-memory asset table that the tests use in place of a generated one. The constructor
 * writes the files to a temporary folder, packs that folder with the real packer and then calls
 * build_views, which turns the packed result into the slot and source vectors that table() hands
 * out. Those vectors refer to data held in assets_, so whatever changes assets_ must run
 * build_views again, as replace_packed does.
 */
#include "fixture_table.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace quillarby::desktop::testing {
namespace {

// The seed is fixed and the standard defines mt19937's output exactly, so the bytes are the same
// on each run. Random bytes hardly compress, which keeps the packed streams long.
std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

} // namespace

// The index and chat pages have an inline style with a nonce attribute and the tray page has none,
// so both cases are covered.
std::vector<FixtureFile> standard_fixture_files() {
    return {
        {"/index.html", "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\" />"
                        "<title>Quillarby</title><style nonce=\"__QUILLARBY_STYLE_NONCE__\">"
                        "html,body{margin:0}</style><script type=\"module\" crossorigin "
                        "src=\"/assets/main-Ab_d1234.js\"></script></head><body><div "
                        "id=\"root\"></div></body></html>"},
        {"/chat.html", "<!doctype html><html lang=\"en\"><head><title>Quillarby Chat</title>"
                       "<style nonce=\"__QUILLARBY_STYLE_NONCE__\">body{margin:0}</style></head>"
                       "<body><div id=\"chat-root\"></div></body></html>"},
        {"/tray.html", "<!doctype html><html lang=\"en\"><head><title>Quillarby menu</title>"
                       "</head><body><div id=\"tray-root\"></div></body></html>"},
        {"/assets/main-Ab_d1234.js", "import './vendor-Qq-Ww111.js';console.log('main');"},
        {"/assets/chat-Xyz-9876.js", "console.log('chat');"},
        {"/assets/vendor-Qq-Ww111.js", "export const vendor = 1;\n" + std::string(6000, 'v')},
        {"/assets/main-Cs5s0001.css", "body{color:#fff}"},
        {"/assets/icon-Sv9g0001.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"/assets/data-Js0n0001.json", "{\"a\":1}"},
        {"/assets/geist-Fo1t0001.woff2", noise(5000, 1)},
        {"/assets/logo-Pn9g0001.png", noise(20000, 2)},
    };
}

void write_dist(const std::filesystem::path& dist, const std::vector<FixtureFile>& files) {
    for (const FixtureFile& file : files) {
        // The leading slash has to go: joining a path with an absolute one discards the left side,
        // so "/index.html" would be written to the root of the file system instead of into dist.
        const std::filesystem::path target = dist / file.path.substr(1);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out << file.content;
        // A stream that failed to open also ends up here, because writing to it sets its error
        // state.
        if (!out) {
            throw std::runtime_error("cannot write " + target.string());
        }
    }
}

FixtureTable::FixtureTable(std::vector<FixtureFile> files) : files_(std::move(files)) {
    // The folder is local to the constructor; after packing, everything is read from files_ and
    // assets_.
    const TempDir dist;
    write_dist(dist.path(), files_);
    assets_ = packing::pack_dist_folder(dist.path());
    build_views();
}

void FixtureTable::build_views() {
    file_slots_.clear();
    for (const auto& slot : assets_.file_layout.slots) {
        if (slot) {
            const packing::PackedFile& file = assets_.files[*slot];
            file_slots_.push_back({file.path, file.packed, true});
        } else {
            // Empty slots are kept as unoccupied entries, so that each entry's index still equals
            // the slot number the hash computes.
            file_slots_.emplace_back();
        }
    }
    global_sources_.clear();
    for (const std::string& digest : assets_.script_digests) {
        global_sources_.push_back({"script-src", digest});
    }
    page_slots_.clear();
    for (const auto& slot : assets_.page_layout.slots) {
        if (slot) {
            // The empty span marks a known page without sources of its own; occupied is what sets
            // it apart from a free slot.
            page_slots_.push_back({assets_.pages[*slot], {}, true});
        } else {
            page_slots_.emplace_back();
        }
    }
}

// Call this after replace_packed, not before, since that call refills the vectors used here.
EmbeddedAssetTable FixtureTable::table() const {
    return {{assets_.file_layout.seed, file_slots_},
            global_sources_,
            {assets_.page_layout.seed, page_slots_}};
}

void FixtureTable::replace_packed(std::string_view path, std::vector<std::uint8_t> stream) {
    for (packing::PackedFile& file : assets_.files) {
        if (file.path == path) {
            file.packed = std::move(stream);
            // The new stream lives in another buffer, so the old views would dangle. The slot
            // layout stays valid because it depends on the paths, which do not change.
            build_views();
            return;
        }
    }
    // An unknown path throws, so a mistyped name cannot leave a test running on unchanged data.
    throw std::invalid_argument("no fixture file " + std::string(path));
}

} // namespace quillarby::desktop::testing
