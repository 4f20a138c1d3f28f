#pragma once
// The hash that places asset paths in the build-time perfect-hash maps. The packer and the
// running program share this one definition, so a key lands in the slot the build gave it.

#include <cstdint>
#include <string_view>

namespace quillarby::desktop {

/// 64-bit FNV-1a over the key's bytes, started from a seed the packer picks, then mixed so that
/// the low bits (the slot index) depend on every input byte.
constexpr std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ull ^ seed;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}

/// The slot of `key` in a map of `slot_count` slots (a power of two).
constexpr std::size_t asset_key_slot(std::string_view key, std::uint64_t seed,
                                     std::size_t slot_count) noexcept {
    return static_cast<std::size_t>(asset_key_hash(key, seed) & (slot_count - 1));
}

} // namespace quillarby::desktop
