/*
 * Checks how requested paths are held to the library folders, first by judging a path and then by
 * opening the file. The guard resolves a path and gives a verdict with the resolved file; opening
 * judges again, because the file system may change between the two steps. The tests build real
 * folders and links in a temporary directory for this. A last test covers the settings that supply
 * the folder list.
 */
#include "app/config.h"
#include "http/response.h"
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
    // Its path begins with the same text as the library's, so a comparison of plain strings
    // without a separator would let it in.
    testing::write_text_file(dir.path() / "lib2" / "neighbour.wav", "x");
    fs::create_symlink(outside / "secret.wav", library / "link-out.wav");
    fs::create_symlink(outside, library / "folder-out");
    fs::create_symlink(library / "in.wav", library / "link-in.wav");
    // A second way into the library: the path lies outside by its text but resolves to a file
    // inside, so it is allowed.
    fs::create_symlink(library, dir.path() / "lib-alias");

    const PathGuard guard({library});
    const std::string lib = library.string();
    // Missing is for places inside the library that hold no regular file, such as a folder;
    // Outside covers the rest, even relative and empty paths. In the last case a C file function
    // would stop at the null byte and see the existing "in.wav", so the whole string has to be
    // refused.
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
            // The guard must hand back the resolved file, so it is compared with the resolved
            // library folder.
            EXPECT_TRUE(PathGuard::is_within(fs::canonical(library), result.file)) << c.path;
        }
    }
}

TEST(SidecarPathGuard, OpensACheckedFileOnceAndJudgesWhatItOpened) {
    testing::TempDir dir;
    const fs::path library = dir.path() / "lib";
    testing::write_text_file(library / "kept.wav", "inside");
    testing::write_text_file(library / "swapped.wav", "inside");
    testing::write_text_file(library / "sub" / "deep.wav", "inside");
    // Has the same name below "private/sub" as the file in the library, so the checked path still
    // leads to an existing file after the folder is swapped.
    testing::write_text_file(dir.path() / "private" / "sub" / "deep.wav", "outside");
    testing::write_text_file(dir.path() / "private" / "secret.wav", "outside");
    const PathGuard guard({library});
    // All three verdicts are taken before anything is swapped, so each result holds a path that
    // was allowed at that time.
    const auto kept = guard.check((library / "kept.wav").string());
    const auto swapped = guard.check((library / "swapped.wav").string());
    const auto deep = guard.check((library / "sub" / "deep.wav").string());
    ASSERT_EQ(kept.verdict, Verdict::Allowed);
    ASSERT_EQ(swapped.verdict, Verdict::Allowed);
    ASSERT_EQ(deep.verdict, Verdict::Allowed);

    // After the check, the file itself, or a folder on its way, becomes a link leading out.
    fs::remove(library / "swapped.wav");
    fs::create_symlink(dir.path() / "private" / "secret.wav", library / "swapped.wav");
    fs::remove_all(library / "sub");
    // The last part of the path is still a regular file here; only a folder above it is a link.
    // Refusing links at the last step alone would not notice this case.
    fs::create_symlink(dir.path() / "private" / "sub", library / "sub");

    // The result is either an open descriptor or the text of the refusal.
    EXPECT_TRUE(std::holds_alternative<FileDescriptor>(open_allowed_file(guard, kept.file)));
    for (const auto* checked : {&swapped, &deep}) {
        SCOPED_TRACE(checked->file);
        const auto opened = open_allowed_file(guard, checked->file);
        ASSERT_TRUE(std::holds_alternative<std::string>(opened));
        EXPECT_EQ(std::get<std::string>(opened), kOpenedOutsideFolders);
        // The audio variant reports the same refusal by throwing, so returning at all counts as a
        // failure.
        try {
            open_allowed_audio_file(guard, checked->file, "sound library");
            ADD_FAILURE() << "the outside file was handed out";
        } catch (const ApiError& refused) {
            EXPECT_EQ(refused.status(), http::status::forbidden);
        }
    }
}

TEST(SidecarSoundConfig, ReadsTheLibraryFolderList) {
    std::vector<std::string> notices;
    // Splitting at the colons gives "/a/b", an empty part, "/c/../d/", "relative" and an empty
    // part. The empty ones are dropped silently, the third is normalised to "/d/", and the
    // relative one is left out with the single notice.
    EXPECT_EQ(parse_folder_list("/a/b::/c/../d/:relative:", notices),
              (std::vector<fs::path>{"/a/b", "/d/"}));
    EXPECT_EQ(notices.size(), 1u);
    // The settings come from a lookup function, so the test needs no change to the environment of
    // the process. For other names the lookup answers that nothing is set.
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
    // An accepted argument changes the configuration in place and returns no value.
    EXPECT_EQ(apply_arguments({"--test-silent-audio"}, with_switch), std::nullopt);
    EXPECT_TRUE(with_switch.test_silent_audio);
}

} // namespace
} // namespace quillarby::sidecar
