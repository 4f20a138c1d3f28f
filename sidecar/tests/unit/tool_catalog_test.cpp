/*
 * Covers the checks that keep catalogue paths inside their folder and the reading of the catalogue
 * manifest. Names are first judged as text, then resolved on disk, where symbolic links count too.
 * The manifest test writes a good catalogue, one with broken entries and several unusable ones,
 * and tells a usable result from a failure by the alternative held in the returned variant.
 */
#include "sound_fixtures.h"
#include "temp_dir.h"
#include "tool_catalog_fixture.h"
#include "tools/tool_catalog.h"
#include "tools/tool_paths.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;

TEST(SidecarToolPaths, AcceptsOnlyRelativeNamesThatStayInside) {
    // A name is judged by its segments: ".." is refused as a whole segment, while "..hidden" is an
    // ordinary name. Empty and "." segments, backslashes and NUL characters are refused as well,
    // even where the path would stay inside. The NUL is appended as a character because a plain
    // literal would end there.
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"model.bin", true},
        {"weights/part-1.bin", true},
        {"a/b/c/d.onnx", true},
        {"..hidden", true},
        {"", false},
        {"/etc/passwd", false},
        {"../escape.bin", false},
        {"weights/../../escape.bin", false},
        {"weights/..", false},
        {"./model.bin", false},
        {"weights//model.bin", false},
        {"weights/", false},
        {"..\\escape.bin", false},
        {std::string("model") + '\0' + ".bin", false},
        {std::string(1025, 'a'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_safe_relative_name(c.name), c.safe) << c.name;
    }
    // A name part is a single segment, so dots within it are fine but a slash is not.
    EXPECT_TRUE(is_safe_name_part("1.2.0"));
    EXPECT_FALSE(is_safe_name_part("1.2/0"));
    EXPECT_FALSE(is_safe_name_part(".."));
}

TEST(SidecarToolPaths, ResolvesOnlyFilesWhoseLinksStayInside) {
    testing::TempDir dir;
    const auto folder = dir.path() / "pkg";
    testing::write_text_file(folder / "in.bin", "x");
    // This file exists, so the refusals below come from where the path leads and not from a
    // missing file.
    testing::write_text_file(dir.path() / "secret.bin", "s");
    fs::create_symlink(dir.path() / "secret.bin", folder / "out.bin");
    fs::create_symlink(folder / "in.bin", folder / "alias.bin");

    // The flag separates the two reasons for a failed lookup: it stays false for a missing file
    // and turns true for a path or link that leaves the folder.
    bool leads_out = false;
    EXPECT_TRUE(resolve_inside(folder, "in.bin", leads_out));
    EXPECT_TRUE(resolve_inside(folder, "alias.bin", leads_out));
    EXPECT_FALSE(resolve_inside(folder, "missing.bin", leads_out));
    EXPECT_FALSE(leads_out);
    EXPECT_FALSE(resolve_inside(folder, "out.bin", leads_out));
    EXPECT_TRUE(leads_out);
    EXPECT_FALSE(resolve_inside(folder, "../secret.bin", leads_out));
    EXPECT_TRUE(leads_out);
}

TEST(SidecarToolCatalog, ReadsTheManifestAndLeavesOutBrokenEntries) {
    testing::TempDir dir;
    testing::write_tool_catalog(
        dir.path(), {{"video-semantic", "1.0.0", {{"a.bin", "abc"}, {"b/c.bin", "defg"}}},
                     {"video-text", "2.0.0", {{"ocr.bin", "x"}}, {{"capability", "video_ocr"}}}});
    // One of the seven entries is usable. The others repeat a package, lack files or packageId,
    // have a bad digest or a negative size, or are not objects.
    auto manifest = nlohmann::json::parse(R"({"refreshAvailable": false, "packages": [
        {"packageId": "ok", "version": "1", "files": [], "assessment": {"status": "unknown"}},
        {"packageId": "ok", "version": "1", "files": []},
        {"packageId": "no-files", "version": "1"},
        {"version": "1", "files": []},
        {"packageId": "bad-digest", "version": "1", "files": [{"path": "a", "sizeBytes": 1, "sha256": "zz"}]},
        {"packageId": "negative", "version": "1", "files": [{"path": "a", "sizeBytes": -1, "sha256": "%"}]},
        "text"]})");
    const auto sha = testing::sha256_hex("abc");
    manifest["packages"][4]["files"][0]["sha256"] = "zz";
    // A valid digest here leaves the negative size as the sole reason to drop this entry.
    manifest["packages"][5]["files"][0]["sha256"] = sha;

    auto read = read_tool_catalog(dir.path());
    ASSERT_TRUE(std::holds_alternative<ToolCatalog>(read));
    const auto& catalog = std::get<ToolCatalog>(read);
    EXPECT_TRUE(catalog.refresh_available);
    ASSERT_EQ(catalog.packages.size(), 2u);
    // "abc" and "defg" add up to 3 + 4 = 7 bytes.
    EXPECT_EQ(catalog.packages[0].download_bytes(), 7u);
    EXPECT_EQ(catalog.packages[0].files[1].path, "b/c.bin");
    EXPECT_EQ(catalog.packages[1].capability, "video_ocr");
    EXPECT_EQ(catalog.packages[1].assessment_status, "recommended");
    EXPECT_EQ(catalog.package_folder(catalog.packages[1]), dir.path() / "video-text" / "2.0.0");

    testing::write_text_file(dir.path() / "manifest.json", manifest.dump());
    // catalog refers into read, so the checks on the first result have to come before this
    // assignment.
    read = read_tool_catalog(dir.path());
    ASSERT_TRUE(std::holds_alternative<ToolCatalog>(read));
    const auto& partial = std::get<ToolCatalog>(read);
    EXPECT_FALSE(partial.refresh_available);
    ASSERT_EQ(partial.packages.size(), 1u);
    EXPECT_EQ(partial.packages[0].package_id, "ok");
    EXPECT_EQ(partial.packages[0].assessment_status, "unknown");
    // Seven entries less the one kept gives six notices, one for each entry left out.
    EXPECT_EQ(partial.notices.size(), 6u);

    // An empty file, cut-off JSON, a top-level array and a packages value that is not an array
    // fail the whole read, unlike a single bad entry.
    for (const std::string text : {"", "{", "[]", R"({"packages": {}})"}) {
        testing::write_text_file(dir.path() / "manifest.json", text);
        EXPECT_TRUE(std::holds_alternative<std::string>(read_tool_catalog(dir.path()))) << text;
    }
    EXPECT_TRUE(std::holds_alternative<std::string>(read_tool_catalog(dir.path() / "missing")));
    // An empty path means no catalogue and yields an empty one, whereas a folder that does not
    // exist is an error.
    const auto none = read_tool_catalog({});
    ASSERT_TRUE(std::holds_alternative<ToolCatalog>(none));
    EXPECT_TRUE(std::get<ToolCatalog>(none).packages.empty());
    EXPECT_FALSE(std::get<ToolCatalog>(none).refresh_available);
}

} // namespace
} // namespace quillarby::sidecar
