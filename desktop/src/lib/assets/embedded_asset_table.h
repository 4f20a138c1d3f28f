#pragma once
// The web UI compiled into the program: every file of the web build, brotli-packed, in a
// perfect-hash map keyed by its "/"-rooted path, with the scripts' digests for the pages'
// content security policy. The build writes the data; the running program only reads it.

#include "asset_key_hash.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quillarby::desktop {

/// A brotli stream (22-bit window) of one file's exact bytes.
using PackedBytes = std::span<const std::uint8_t>;

/// One source that the asset protocol adds to a page's policy.
struct PolicySource {
    std::string_view target; ///< "script-src" or "style-src"
    std::string_view text;   ///< "'sha256-<base64>'"
};

template <typename Value> struct PerfectHashSlot {
    std::string_view key;
    Value value{};
    bool occupied = false;
};

/// A read-only map laid out completely by the build: every key has a slot of its own, so a
/// lookup is one hash and one comparison of key texts, without probing.
template <typename Value> struct PerfectHashMap {
    std::uint64_t seed = 0;
    /// A power-of-two number of slots (or none for an empty map).
    std::span<const PerfectHashSlot<Value>> slots;

    /// The value of `key`, or null when the key is absent, also when it lands on the slot of
    /// another key.
    const Value* find(std::string_view key) const noexcept {
        if (slots.empty()) {
            return nullptr;
        }
        const auto& slot = slots[asset_key_slot(key, seed, slots.size())];
        if (!slot.occupied || slot.key != key) {
            return nullptr;
        }
        return &slot.value;
    }

    /// Calls `visit(key, value)` for every entry, in slot order.
    template <typename Visit> void for_each(Visit&& visit) const {
        for (const auto& slot : slots) {
            if (slot.occupied) {
                visit(slot.key, slot.value);
            }
        }
    }
};

/// Constant data only: filling a value of this type stores a few references and allocates
/// nothing.
struct EmbeddedAssetTable {
    PerfectHashMap<PackedBytes> files;
    /// The SHA-256 of every script, target "script-src", in ascending byte order of the paths.
    std::span<const PolicySource> global_sources;
    /// The entry pages' own sources (empty lists: no page carries an inline script).
    PerfectHashMap<std::span<const PolicySource>> page_sources;
};

} // namespace quillarby::desktop
