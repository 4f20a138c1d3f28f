// The real quillarby-sidecar killed at every step of a sound file edit, then started again over
// the same data: no sound is lost (same id, edits and playlist places kept), no stray file is
// left, and every chunk the edit did not change is carried byte for byte.

#include "library_sidecar.h"
#include "riff_fixture.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace quillarby::sidecar::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

std::vector<std::string> library_file_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// The text of one entry of the file's LIST/INFO chunk ("" when it has none).
std::string wave_info_text(const ParsedWave& wave, const std::string& id) {
    for (const auto& chunk : wave.chunks) {
        if (chunk.id == "LIST" && chunk.data.compare(0, 4, "INFO") == 0) {
            for (const auto& entry : list_entries(chunk.data)) {
                if (entry.id == id) {
                    return entry.data.substr(0, entry.data.find('\0'));
                }
            }
        }
    }
    return {};
}

/// The sound "Marked Hit.wav" of a library with a stored edit and a place in a playlist.
struct KeptSound {
    std::int64_t id = 0;
    std::int64_t playlist = 0;
};

/// Gives "Marked Hit.wav" an edit (description "kept edit", CatID IMPTMetl) and a place in a
/// playlist, with a sidecar that stops cleanly afterwards.
KeptSound keep_marked_hit(const fs::path& app_dir, const fs::path& library) {
    KeptSound kept;
    LibrarySidecar first(app_dir, library);
    const auto page = first.get("/sound-library/search?pageSize=10");
    for (const auto& record : page["records"]) {
        if (record["name"] == "Marked Hit.wav") {
            kept.id = record["id"];
        }
    }
    EXPECT_GT(kept.id, 0) << page.dump();
    EXPECT_EQ(first
                  .call_json(http::verb::put,
                             "/sound-library/assets/" + std::to_string(kept.id) + "/metadata-edits",
                             {{"metadata", {{"description", "kept edit"}}},
                              {"ucs", {{"catid", "IMPTMetl"}}},
                              {"saveInWave", false}})
                  .result_int(),
              200);
    kept.playlist =
        json::parse(first.call_json(http::verb::post, "/assets/playlists", {{"name", "Keepers"}})
                        .body())["playlist"]["id"];
    EXPECT_EQ(first
                  .call_json(http::verb::post,
                             "/assets/playlists/" + std::to_string(kept.playlist) + "/audio",
                             {{"assetId", kept.id}})
                  .result_int(),
              200);
    first.stop();
    return kept;
}

/// Asks a sidecar that kills itself at `step` to rename the sound to "Marked Crack.wav" or to
/// save the text "new text" in its WAVE file, and sees it killed.
void kill_during_edit(const fs::path& app_dir, const fs::path& library, const std::string& step,
                      std::int64_t id, bool rename) {
    LibrarySidecar crashing(app_dir, library, {"--test-silent-audio", "--test-crash-at=" + step});
    const auto asset = "/sound-library/assets/" + std::to_string(id);
    if (rename) {
        EXPECT_ANY_THROW(
            crashing.call_json(http::verb::patch, asset + "/file", {{"name", "Marked Crack.wav"}}));
    } else {
        EXPECT_ANY_THROW(crashing.call_json(http::verb::put, asset + "/metadata-edits",
                                            {{"metadata", {{"description", "new text"}}},
                                             {"ucs", {{"catid", "IMPTMetl"}}},
                                             {"saveInWave", true}}));
    }
    const auto status = crashing.process().wait(30s);
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
}

/// The library holds the kept sound under its id as `name`, with `description`, in its
/// playlist, beside "Door.wav", and no other file.
void expect_kept(const LibrarySidecar& after, const fs::path& library, const KeptSound& kept,
                 const std::string& name, const std::string& description) {
    // One sound for the file, under its id; nothing else was added or dropped.
    const auto records = after.get("/sound-library/search?pageSize=10")["records"];
    EXPECT_EQ(records.size(), 2u) << records.dump();
    const auto detail = after.get("/sound-library/assets/" + std::to_string(kept.id));
    EXPECT_EQ(detail["asset"]["name"], name);
    EXPECT_EQ(detail["metadataEdits"]["metadata"]["description"], description);
    EXPECT_EQ(detail["metadataEdits"]["ucs"]["catid"], "IMPTMetl");
    const auto listed =
        after.get("/sound-library/search?playlistId=" + std::to_string(kept.playlist))["records"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], kept.id);
    // No stray file: neither the other name nor a hidden copy.
    EXPECT_EQ(library_file_names(library), (std::vector<std::string>{"Door.wav", name}));
}

struct KillCase {
    std::string step;
    bool rename; // else a save in the WAVE file
    /// After the restart:
    bool renamed;
    bool file_has_new_text;
    bool new_edits_stored;
};

TEST(SidecarFileEditKills, ASoundKeepsItsIdentityEditsAndPlacesWhereverAnEditIsKilled) {
    const KillCase cases[] = {
        {"rename-intent-recorded", true, false, false, false},
        {"rename-file-moved", true, true, false, false},
        {"rename-index-updated", true, true, false, false},
        {"wave-intent-recorded", false, false, false, false},
        {"wave-copy-written", false, false, false, false},
        {"wave-file-replaced", false, false, true, false},
        {"edits-stored", false, false, true, true},
    };
    const auto original = marked_wave_chunks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TempDir dir;
        const fs::path library = dir.path() / "library";
        const fs::path app_dir = dir.path() / "app";
        write_bytes(library / "Marked Hit.wav", riff_wave_bytes(original));
        write_sound(library / "Door.wav", {});

        const KeptSound kept = keep_marked_hit(app_dir, library);
        ASSERT_GT(kept.id, 0);
        kill_during_edit(app_dir, library, c.step, kept.id, c.rename);

        LibrarySidecar after(app_dir, library);
        const std::string name = c.renamed ? "Marked Crack.wav" : "Marked Hit.wav";
        expect_kept(after, library, kept, name, c.new_edits_stored ? "new text" : "kept edit");
        // Every chunk but the texts' is carried byte for byte.
        const auto wave = parse_riff_wave(file_bytes(library / name));
        EXPECT_EQ(wave.riff_size, fs::file_size(library / name) - 8);
        for (const auto& chunk : original) {
            if (chunk.id != "bext" && chunk.id != "LIST") {
                EXPECT_NE(std::find(wave.chunks.begin(), wave.chunks.end(), chunk),
                          wave.chunks.end())
                    << chunk.id;
            }
        }
        EXPECT_EQ(wave.chunks[6], original[6]); // the marker names (LIST/adtl)
        EXPECT_EQ(wave_info_text(wave, "ICMT"), c.file_has_new_text ? "new text" : "");
        EXPECT_EQ(wave_info_text(wave, "ISFT"), "Field Recorder 2");
        after.stop();
    }
}

TEST(SidecarFileEditKills, ARenameCutShortIsFinishedByTheFirstStartThatSeesItsFolder) {
    // While the folder's drive is not mounted, the folder is gone, or its mount folder stays
    // behind empty.
    for (const bool mount_folder_stays : {false, true}) {
        SCOPED_TRACE(mount_folder_stays ? "empty mount folder" : "no folder");
        TempDir dir;
        const fs::path library = dir.path() / "library";
        const fs::path unmounted = dir.path() / "library-on-a-drive-not-mounted";
        const fs::path app_dir = dir.path() / "app";
        write_sound(library / "Marked Hit.wav", {});
        write_sound(library / "Door.wav", {});
        const KeptSound kept = keep_marked_hit(app_dir, library);
        ASSERT_GT(kept.id, 0);
        kill_during_edit(app_dir, library, "rename-file-moved", kept.id, true);

        // Two starts while the drive is not mounted.
        fs::rename(library, unmounted);
        if (mount_folder_stays) {
            fs::create_directory(library);
        }
        for (int start = 0; start < 2; ++start) {
            LibrarySidecar absent(app_dir, library);
            const auto databases = absent.get("/sound-library/databases")["databases"];
            if (mount_folder_stays) {
                // Listed with the reason its sounds are kept.
                ASSERT_EQ(databases.size(), 1u) << databases.dump();
                EXPECT_TRUE(databases[0]["index"]["error"].is_string()) << databases.dump();
                EXPECT_EQ(absent.get("/sound-library/search?pageSize=10")["total"], 2);
            } else {
                EXPECT_EQ(databases.size(), 0u) << databases.dump();
            }
            absent.stop();
        }
        if (mount_folder_stays) {
            fs::remove(library);
        }
        fs::rename(unmounted, library);

        LibrarySidecar back(app_dir, library);
        expect_kept(back, library, kept, "Marked Crack.wav", "kept edit");
        back.stop();
    }
}

} // namespace
} // namespace quillarby::sidecar::testing
