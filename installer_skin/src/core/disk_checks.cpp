/*
 * Answers the installer's free-space and folder questions through VolumeQueries, so the logic here
 * makes no system call itself. Both paths first resolve the volume and then ask for its free
 * bytes.
 */
#include "disk_checks.h"

#include <cstdio>

namespace quillarby::skin {

std::u16string format_free_space(std::optional<std::uint64_t> bytes) {
    if (!bytes) {
        return u"\u2014";
    }
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.1f GB", static_cast<double>(*bytes) / 1000000000.0);
    // The text is plain ASCII, so widening it char by char is enough: 1500000000 bytes give "1.5
    // GB".
    const std::string narrow(buffer);
    return {narrow.begin(), narrow.end()};
}

std::u16string space_text(const VolumeQueries& queries, std::u16string_view path) {
    const auto volume = queries.volume_path(path);
    if (!volume) {
        return format_free_space(std::nullopt);
    }
    return format_free_space(queries.free_bytes(*volume));
}

bool validate_install_dir(const VolumeQueries& queries, std::u16string_view path,
                          int required_kib) {
    if (queries.path_kind(path) == PathKind::File) {
        return false;
    }
    const auto volume = queries.volume_path(path);
    // A path equal to its own volume path is the volume's root, which is refused.
    if (!volume || queries.equal_ignoring_case(path, *volume)) {
        return false;
    }
    const auto free = queries.free_bytes(*volume);
    if (!free) {
        return false;
    }
    // The requirement is sign-extended and compared unsigned, so a negative one never fits.
    const auto required =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(required_kib)) * 1024u;
    // An exact fit passes: 2048 KiB needs 2097152 bytes.
    return *free >= required;
}

} // namespace quillarby::skin
