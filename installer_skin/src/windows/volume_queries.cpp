/*
 * Answers the portable core's file-system questions with one Win32 call each, through a shared
 * object without state, and reports failure in the returned value.
 */
#include "volume_queries.h"

#include <string>
#include <windows.h>

namespace quillarby::skin {
namespace {

std::wstring wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

class SystemVolumeQueries : public VolumeQueries {
public:
    PathKind path_kind(std::u16string_view path) const override {
        const DWORD attributes = GetFileAttributesW(wide(path).c_str());
        // Any failure counts as Missing, so a path whose attributes can't be read for lack of
        // access does too.
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return PathKind::Missing;
        }
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::File;
    }

    std::optional<std::u16string> volume_path(std::u16string_view path) const override {
        wchar_t volume[1024] = {};
        // A volume path that doesn't fit the buffer makes the call fail and gives an empty result.
        if (!GetVolumePathNameW(wide(path).c_str(), volume, 1024)) {
            return std::nullopt;
        }
        const std::wstring_view result(volume);
        return std::u16string(result.begin(), result.end());
    }

    std::optional<std::uint64_t> free_bytes(std::u16string_view volume) const override {
        // This is the space available to the calling user, which a quota can make smaller than the
        // volume's total free space.
        ULARGE_INTEGER available{};
        if (!GetDiskFreeSpaceExW(wide(volume).c_str(), &available, nullptr, nullptr)) {
            return std::nullopt;
        }
        return available.QuadPart;
    }

    bool equal_ignoring_case(std::u16string_view a, std::u16string_view b) const override {
        return lstrcmpiW(wide(a).c_str(), wide(b).c_str()) == 0;
    }
};

} // namespace

const VolumeQueries& system_volume_queries() {
    static const SystemVolumeQueries queries;
    return queries;
}

} // namespace quillarby::skin
