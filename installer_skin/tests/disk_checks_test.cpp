/*
 * Checks the free-space label and the install folder rule against an in-memory machine, so no
 * result depends on the disks of the computer running the tests. The code under test reaches the
 * system through VolumeQueries, which FakeVolumes answers from two maps. A path is first resolved
 * to its volume, and the volume then gives the free bytes. Both steps can come back empty, which
 * the label shows as a dash and the folder check treats as a refusal.
 */
#include "disk_checks.h"

#include <gtest/gtest.h>
#include <map>

namespace quillarby::skin {
namespace {

// A machine with volumes C:\ and D:\ and a few known paths.
class FakeVolumes : public VolumeQueries {
public:
    // A path that is not listed counts as missing, so the tests get a folder that does not exist
    // yet simply by naming one.
    PathKind path_kind(std::u16string_view path) const override {
        const auto it = kinds.find(std::u16string(path));
        return it == kinds.end() ? PathKind::Missing : it->second;
    }
    // Resolves by drive letter alone, so the rest of the path need not exist. Clearing bit 0x20
    // turns 'd' (0x64) into 'D' (0x44), the form used as map key.
    std::optional<std::u16string> volume_path(std::u16string_view path) const override {
        if (path.size() < 2 || path[1] != u':') {
            return std::nullopt;
        }
        const char16_t drive = path[0] & ~0x20;
        if (!free.contains(drive)) {
            return std::nullopt;
        }
        return std::u16string{drive, u':', u'\\'};
    }
    // Expects a non-empty volume such as the one volume_path returns, because it reads the first
    // character unchecked.
    std::optional<std::uint64_t> free_bytes(std::u16string_view volume) const override {
        const auto it = free.find(volume[0]);
        if (it == free.end() || !it->second) {
            return std::nullopt;
        }
        return it->second;
    }
    bool equal_ignoring_case(std::u16string_view a, std::u16string_view b) const override {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Setting bit 0x20 on both sides folds ASCII letter case, so "d:\" equals "D:\".
            if ((a[i] | 0x20) != (b[i] | 0x20)) {
                return false;
            }
        }
        return true;
    }

    std::map<std::u16string, PathKind> kinds{{u"C:\\Quillarby", PathKind::Directory},
                                             {u"C:\\setup.log", PathKind::File}};
    // E exists but has no readable size, while a letter absent from the map, such as Q, is no
    // volume at all. The two failures arise at different steps.
    std::map<char16_t, std::optional<std::uint64_t>> free{
        {u'C', 12345678901ull}, {u'D', 999999999ull}, {u'E', std::nullopt}};
};

TEST(SkinSpace, FormatsDecimalGigabytesOrADash) {
    EXPECT_EQ(format_free_space(12345678901ull), u"12.3 GB");
    // Gigabytes here are 10^9 bytes and are rounded to one decimal: 0.999999999 becomes 1.0, and
    // 0.049999999 becomes 0.0. Zero bytes is a valid reading and does not give the dash.
    EXPECT_EQ(format_free_space(999999999ull), u"1.0 GB");
    EXPECT_EQ(format_free_space(49999999ull), u"0.0 GB");
    EXPECT_EQ(format_free_space(0), u"0.0 GB");
    EXPECT_EQ(format_free_space(std::nullopt), u"\u2014");

    const FakeVolumes volumes;
    EXPECT_EQ(space_text(volumes, u"C:\\Quillarby\\new"), u"12.3 GB");
    EXPECT_EQ(space_text(volumes, u"Q:\\nowhere"), u"\u2014");
    EXPECT_EQ(space_text(volumes, u"E:\\unreadable"), u"\u2014");
}

TEST(SkinValidate, AcceptsFoldersWithRoomAndRefusesTheRest) {
    const FakeVolumes volumes;
    struct Row {
        std::u16string path;
        int kib;
        bool ok;
    };
    // The size is in KiB, so the limit on D lies between 976562 and 976563. The root rows have no
    // entry in kinds and need 0 bytes, so neither the file rule nor the space rule can explain
    // their refusal.
    const Row rows[] = {
        {u"C:\\Quillarby", 500000, true},   // existing folder
        {u"C:\\New\\Folder", 500000, true}, // not there yet
        {u"C:\\setup.log", 0, false},       // an existing file
        {u"D:\\", 0, false},                // a volume root
        {u"d:\\", 0, false},                // ... in any case
        {u"D:\\Apps", 0, true},             // size 0 fits any readable volume
        {u"D:\\Apps", 976562, true},        // 999,999,488 bytes
        {u"D:\\Apps", 976563, false},       // 1,000,000,512 bytes
        {u"E:\\Apps", 0, false},            // free space unreadable
        {u"Q:\\Apps", 0, false},            // no such volume
        {u"C:\\Quillarby", -1, false},      // negative sizes never fit
    };
    for (const Row& row : rows) {
        EXPECT_EQ(validate_install_dir(volumes, row.path, row.kib), row.ok)
            << std::string(row.path.begin(), row.path.end()) << " " << row.kib;
    }
}

} // namespace
} // namespace quillarby::skin
