#pragma once
// The answers of Space and Validate, from the volume facts the system gives.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::skin {

enum class PathKind { Missing, Directory, File };

// The system queries Space and Validate make (GetFileAttributesW, GetVolumePathNameW,
// GetDiskFreeSpaceExW, lstrcmpiW in the DLL).
class VolumeQueries {
public:
    virtual ~VolumeQueries() = default;
    virtual PathKind path_kind(std::u16string_view path) const = 0;
    virtual std::optional<std::u16string> volume_path(std::u16string_view path) const = 0;
    // Bytes free to the caller on the volume.
    virtual std::optional<std::uint64_t> free_bytes(std::u16string_view volume) const = 0;
    virtual bool equal_ignoring_case(std::u16string_view a, std::u16string_view b) const = 0;
};

// "%.1f GB" of the bytes in decimal gigabytes, or an em dash when unknown.
std::u16string format_free_space(std::optional<std::uint64_t> bytes);

// The text Space pushes for a path.
std::u16string space_text(const VolumeQueries& queries, std::u16string_view path);

// True when the path can take the installation: missing or a folder, not a volume root, on a
// readable volume with at least `required_kib` KiB free.
bool validate_install_dir(const VolumeQueries& queries, std::u16string_view path, int required_kib);

} // namespace quillarby::skin
