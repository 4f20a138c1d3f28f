// The real quillarby-sidecar killed at every step of a sound file edit, then started again over
// the same data: no sound is lost (same id, edits and playlist places kept), no stray file is
// left, and every chunk the edit did not change is carried byte for byte.

#include "child_process.h"
#include "http_client.h"
#include "riff_fixture.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sys/wait.h>
#include <thread>

namespace quillarby::sidecar::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr auto kEditSidecarStartTimeout = 30s;
constexpr auto kEditIndexWaitLimit = 20s;

/// The sidecar over one library folder, keeping its data in `app_dir` between runs.
class LibrarySidecar {
public:
    LibrarySidecar(const fs::path& app_dir, const fs::path& library,
                   const std::vector<std::string>& args = {})
        : process_(arguments(args),
                   environment_with({"QUILLARBY_APP_DIR=" + app_dir.string(),
                                     "QUILLARBY_SOUND_LIBRARY_DIRS=" + library.string()},
                                    {"QUILLARBY_HOST_PID"})) {
        const auto line = process_.read_line(kEditSidecarStartTimeout);
        std::smatch match;
        const std::regex ready("^VX_SIDECAR_READY port=([0-9]+) token=(\\S+)$");
        if (!line || !std::regex_match(*line, match, ready)) {
            throw std::runtime_error("the sidecar printed no ready line");
        }
        port_ = static_cast<std::uint16_t>(std::stoul(match[1]));
        token_ = match[2];
        wait_until_indexed();
    }

    HttpResponse call(http::verb method, const std::string& target,
                      const json& body = nullptr) const {
        Headers headers{{"Authorization", "Bearer " + token_}};
        if (!body.is_null()) {
            headers.emplace_back("Content-Type", "application/json");
        }
        return http_call(port_, method, target, headers, body.is_null() ? "" : body.dump());
    }

    json get(const std::string& target) const {
        const auto response = call(http::verb::get, target);
        EXPECT_EQ(response.result_int(), 200) << target << ": " << response.body();
        return json::parse(response.body());
    }

    void stop() {
        process_.signal(SIGTERM);
        const auto status = process_.wait(30s);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    ChildProcess& process() { return process_; }

private:
    static std::vector<std::string> arguments(const std::vector<std::string>& args) {
        std::vector<std::string> all{QUILLARBY_SIDECAR_EXE, "--test-silent-audio"};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    void wait_until_indexed() const {
        const auto deadline = std::chrono::steady_clock::now() + kEditIndexWaitLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto databases = get("/sound-library/databases")["databases"];
            if (databases.size() == 1 && databases[0]["index"]["state"] == "idle") {
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
        throw std::runtime_error("the library was not indexed in time");
    }

    ChildProcess process_;
    std::uint16_t port_ = 0;
    std::string token_;
};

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

        std::int64_t id = 0;
        std::int64_t playlist = 0;
        {
            LibrarySidecar first(app_dir, library);
            const auto page = first.get("/sound-library/search?pageSize=10");
            for (const auto& record : page["records"]) {
                if (record["name"] == "Marked Hit.wav") {
                    id = record["id"];
                }
            }
            ASSERT_GT(id, 0) << page.dump();
            const auto edits = "/sound-library/assets/" + std::to_string(id) + "/metadata-edits";
            ASSERT_EQ(first
                          .call(http::verb::put, edits,
                                {{"metadata", {{"description", "kept edit"}}},
                                 {"ucs", {{"catid", "IMPTMetl"}}},
                                 {"saveInWave", false}})
                          .result_int(),
                      200);
            playlist =
                json::parse(first.call(http::verb::post, "/assets/playlists", {{"name", "Keepers"}})
                                .body())["playlist"]["id"];
            ASSERT_EQ(first
                          .call(http::verb::post,
                                "/assets/playlists/" + std::to_string(playlist) + "/audio",
                                {{"assetId", id}})
                          .result_int(),
                      200);
            first.stop();
        }
        {
            LibrarySidecar crashing(app_dir, library, {"--test-crash-at=" + c.step});
            const auto asset = "/sound-library/assets/" + std::to_string(id);
            if (c.rename) {
                EXPECT_ANY_THROW(crashing.call(http::verb::patch, asset + "/file",
                                               {{"name", "Marked Crack.wav"}}));
            } else {
                EXPECT_ANY_THROW(crashing.call(http::verb::put, asset + "/metadata-edits",
                                               {{"metadata", {{"description", "new text"}}},
                                                {"ucs", {{"catid", "IMPTMetl"}}},
                                                {"saveInWave", true}}));
            }
            const auto status = crashing.process().wait(30s);
            ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
        }

        LibrarySidecar after(app_dir, library);
        const std::string name = c.renamed ? "Marked Crack.wav" : "Marked Hit.wav";
        // One sound for the file, under its id; nothing else was added or dropped.
        const auto records = after.get("/sound-library/search?pageSize=10")["records"];
        ASSERT_EQ(records.size(), 2u) << records.dump();
        const auto detail = after.get("/sound-library/assets/" + std::to_string(id));
        EXPECT_EQ(detail["asset"]["name"], name);
        EXPECT_EQ(detail["metadataEdits"]["metadata"]["description"],
                  c.new_edits_stored ? "new text" : "kept edit");
        EXPECT_EQ(detail["metadataEdits"]["ucs"]["catid"], "IMPTMetl");
        const auto listed =
            after.get("/sound-library/search?playlistId=" + std::to_string(playlist))["records"];
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0]["id"], id);
        // No stray file: neither the other name nor a hidden copy.
        EXPECT_EQ(library_file_names(library), (std::vector<std::string>{"Door.wav", name}));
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

} // namespace
} // namespace quillarby::sidecar::testing
