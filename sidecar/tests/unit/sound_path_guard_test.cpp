#include "app/config.h"
#include "sound/path_guard.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using Verdict = PathGuard::Verdict;

TEST(SidecarPathGuard, AllowsOnlyFilesInsideTheFoldersAfterResolvingLinks) {
    testing::TempDir dir;
    const fs::path library = dir.path() / "lib";
    const fs::path outside = dir.path() / "private";
    testing::write_text_file(library / "in.wav", "x");
    testing::write_text_file(library / "sub" / "deep.wav", "x");
    testing::write_text_file(outside / "secret.wav", "x");
    testing::write_text_file(dir.path() / "lib2" / "neighbour.wav", "x");
    fs::create_symlink(outside / "secret.wav", library / "link-out.wav");
    fs::create_symlink(outside, library / "folder-out");
    fs::create_symlink(library / "in.wav", library / "link-in.wav");
    fs::create_symlink(library, dir.path() / "lib-alias");

    const PathGuard guard({library});
    const std::string lib = library.string();
    const struct {
        std::string path;
        Verdict verdict;
    } cases[] = {
        {lib + "/in.wav", Verdict::Allowed},
        {lib + "/sub/deep.wav", Verdict::Allowed},
        {lib + "/sub/../in.wav", Verdict::Allowed},
        {lib + "/link-in.wav", Verdict::Allowed},
        {(dir.path() / "lib-alias" / "in.wav").string(), Verdict::Allowed},
        {lib + "/missing.wav", Verdict::Missing},
        {lib + "/sub", Verdict::Missing},
        {lib + "/../private/secret.wav", Verdict::Outside},
        {lib + "/link-out.wav", Verdict::Outside},
        {lib + "/folder-out/secret.wav", Verdict::Outside},
        {(dir.path() / "lib2" / "neighbour.wav").string(), Verdict::Outside},
        {(outside / "secret.wav").string(), Verdict::Outside},
        {"/etc/passwd", Verdict::Outside},
        {"lib/in.wav", Verdict::Outside},
        {"", Verdict::Outside},
        {lib + "/in.wav" + std::string(1, '\0') + "x", Verdict::Outside},
    };
    for (const auto& c : cases) {
        const auto result = guard.check(c.path);
        EXPECT_EQ(result.verdict, c.verdict) << c.path;
        if (c.verdict == Verdict::Allowed) {
            EXPECT_TRUE(PathGuard::is_within(fs::canonical(library), result.file)) << c.path;
        }
    }
}

TEST(SidecarSoundConfig, ReadsTheLibraryFolderList) {
    std::vector<std::string> notices;
    EXPECT_EQ(parse_folder_list("/a/b::/c/../d/:relative:", notices),
              (std::vector<fs::path>{"/a/b", "/d/"}));
    EXPECT_EQ(notices.size(), 1u);
    const auto config = load_config([](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "QUILLARBY_SOUND_LIBRARY_DIRS") {
            return "/x:/y";
        }
        if (std::string_view(name) == "QUILLARBY_APP_DIR") {
            return "/app";
        }
        return std::nullopt;
    });
    EXPECT_EQ(config.sound_library_dirs, (std::vector<fs::path>{"/x", "/y"}));
    SidecarConfig with_switch;
    EXPECT_EQ(apply_arguments({"--test-silent-audio"}, with_switch), std::nullopt);
    EXPECT_TRUE(with_switch.test_silent_audio);
}

} // namespace
} // namespace quillarby::sidecar
