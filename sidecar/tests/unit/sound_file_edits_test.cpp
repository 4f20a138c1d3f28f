// Renaming a sound's file and saving edited texts, through the routes.
#include "http/response.h"
#include "http/server.h"
#include "http_client.h"
#include "riff_fixture.h"
#include "sound/file_edit_journal.h"
#include "sound/sound_file.h"
#include "sound/sound_file_edits.h"
#include "sound_library_fixture.h"

#include <boost/asio/io_context.hpp>
#include <condition_variable>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using namespace std::chrono_literals;

/// Holds every file edit that reaches one step until released.
class StepGate {
public:
    explicit StepGate(std::string step) : step_(std::move(step)) {}

    // The returned hook keeps a pointer to this gate, so the gate must outlive every edit that may
    // call it. It blocks the thread that runs the edit, and other steps pass straight through.
    FileEditStepHook hook() {
        return [this](std::string_view reached) {
            if (reached != step_) {
                return;
            }
            std::unique_lock lock(mutex_);
            // Counted and announced before the wait, under the same mutex that wait_for_held()
            // takes, so a test cannot miss an arrival.
            ++held_;
            changed_.notify_all();
            // released_ stays true once set, so an edit that arrives after the release passes
            // without waiting. The predicate also covers spurious wake-ups.
            changed_.wait(lock, [&] { return released_; });
        };
    }

    /// Waits until `count` edits are held; false when they never get there.
    bool wait_for_held(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The time limit turns an edit that does not reach the step into a failed assertion
        // instead of a test that hangs.
        return changed_.wait_for(lock, 20s, [&] { return held_ >= count; });
    }

    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::string step_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Counts arrivals and is not lowered on release, so it tells how many edits have reached the
    // step so far, not how many are waiting now.
    std::size_t held_ = 0;
    bool released_ = false;
};

class SoundFileEdits : public ::testing::Test {
protected:
    // The setup is passed on to the library fixture, which lets the derived fixtures put in their
    // own locks and step hook. The tests on this class itself run with the default setup.
    explicit SoundFileEdits(FileEditSetup setup = {}) : lib(std::move(setup)) {}

    testing::SoundLibraryFixture lib;

    // Looks the name up through the search route, exactly and with its case. A miss is recorded as
    // a failure and answered with 0.
    std::int64_t id_of(const std::string& name) {
        const auto page = lib.get_json("/sound-library/search?pageSize=100");
        for (const auto& record : page["records"]) {
            if (record["name"] == name)
                return record["id"].get<std::int64_t>();
        }
        ADD_FAILURE() << "no sound " << name;
        return 0;
    }

    // The body is sent as given, so a test can leave the name out or give it the wrong type.
    HttpResponse rename(std::int64_t id, const json& body) const {
        return lib.call(http::verb::patch, "/sound-library/assets/" + std::to_string(id) + "/file",
                        body.dump());
    }

    HttpResponse save(std::int64_t id, const json& body) const {
        return lib.call(http::verb::put,
                        "/sound-library/assets/" + std::to_string(id) + "/metadata-edits",
                        body.dump());
    }

    // Binary mode keeps the bytes untranslated. A file that cannot be opened reads as an empty
    // string.
    static std::string bytes_of(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A file that does not open makes std::get throw, which fails the test.
    static std::vector<double> samples_of(const fs::path& file) {
        auto opened = SoundFile::open(file);
        auto& sound = std::get<SoundFile>(opened);
        // With normalising off, libsndfile gives integer samples at their stored values instead of
        // scaling them to the range from -1 to 1, so equal vectors mean equal stored samples.
        sf_command(sound.handle(), SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        // Samples are interleaved, so the buffer needs frames times channels: 800 frames in stereo
        // take 1600 values. The read below counts in frames, not in values.
        std::vector<double> samples(
            static_cast<std::size_t>(sound.info().frames * sound.info().channels));
        sf_readf_double(sound.handle(), samples.data(), sound.info().frames);
        return samples;
    }

    static std::string comment_of(const fs::path& file) {
        auto opened = SoundFile::open(file);
        // The text belongs to the open file, so it is copied into a string before the file closes.
        // A null pointer means the file has no comment, which is answered as an empty string.
        const char* text = sf_get_string(std::get<SoundFile>(opened).handle(), SF_STR_COMMENT);
        return text == nullptr ? std::string() : std::string(text);
    }

    /// Imports `file` on its own into a new database named `name`; answers the database's id.
    std::int64_t import_on_its_own(const fs::path& file, const std::string& name) {
        // The database is created first, because the scan has to be told the id it imports into.
        const auto database = json::parse(lib.call(http::verb::post, "/sound-library/databases",
                                                   json{{"name", name}}.dump())
                                              .body())["database"]["id"]
                                  .get<std::int64_t>();
        // The root of this scan is the file itself, not its folder. The database's name also
        // serves as the request id, so each import in a test needs a name of its own.
        const json started = json::parse(
            lib.call(http::verb::post, "/sound-library/scan/start",
                     json{{"roots", {file.string()}}, {"databaseId", database}, {"requestId", name}}
                         .dump())
                .body());
        const std::string job =
            "/sound-library/scan/jobs/" + std::to_string(started["jobId"].get<int>());
        // The scan runs in the background, and its job has a null "terminal" until it ends. The
        // loop asks up to 1000 times at 10 ms, so it waits for about 10 seconds at most.
        for (int i = 0; i < 1000 && lib.get_json(job)["terminal"].is_null(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return database;
    }

    // Lists one level only, with hidden files and subfolders included, so a leftover edit copy
    // shows up. Directory order is unspecified, and sorting makes two listings comparable.
    static std::vector<std::string> files_in(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SoundFileEdits, RenameMovesTheFileInItsFolderAndAnswersTheRenamedSound) {
    const auto id = id_of("Door Wood Slam.wav");
    // Read before the rename, so that the file found under the new name can be shown to be the
    // same one, byte for byte.
    const std::string before = bytes_of(lib.root() / "Door Wood Slam.wav");
    const auto response = rename(id, {{"name", "Door Oak Slam.wav"}});
    ASSERT_EQ(response.result_int(), 200) << response.body();
    const auto asset = json::parse(response.body())["asset"];
    // The id must survive the rename, since clients and stored edits refer to the sound by it.
    EXPECT_EQ(asset["id"], id);
    EXPECT_EQ(asset["name"], "Door Oak Slam.wav");
    EXPECT_EQ(fs::path(asset["path"].get<std::string>()).filename(), "Door Oak Slam.wav");
    EXPECT_FALSE(fs::exists(lib.root() / "Door Wood Slam.wav"));
    EXPECT_EQ(bytes_of(lib.root() / "Door Oak Slam.wav"), before);
    // Searches see the new name at once.
    const auto found = lib.get_json("/sound-library/search?q=oak");
    ASSERT_EQ(found["records"].size(), 1U);
    EXPECT_EQ(found["records"][0]["id"], id);
}

TEST_F(SoundFileEdits, AFileImportedOnItsOwnIsEditedWhereItLiesAndStaysItsDatabasesOnceRenamed) {
    // The path is made canonical because the test compares it as text with the path the library
    // reports, and the temporary folder may itself be reached through a link. "Elsewhere" lies
    // beside the library's root, not under it.
    const fs::path solo = fs::canonical(lib.root()).parent_path() / "Elsewhere" / "Solo Bell.wav";
    testing::write_sound(solo, {1, 8000, 800});
    const auto database = import_on_its_own(solo, "Mine");
    const auto id = id_of("Solo Bell.wav");
    EXPECT_EQ(save(id, {{"metadata", {{"description", "struck once"}}},
                        {"ucs", json::object()},
                        {"saveInWave", true}})
                  .result_int(),
              200);
    EXPECT_EQ(comment_of(solo), "struck once");

    // Here the database's source is the file path itself. A rename must therefore move the source
    // along with the file, or the renamed sound would fall outside its own database.
    ASSERT_EQ(rename(id, {{"name", "Solo Bell Struck.wav"}}).result_int(), 200);
    const fs::path renamed = solo.parent_path() / "Solo Bell Struck.wav";
    EXPECT_EQ(
        lib.get_json("/sound-library/sources?databaseId=" + std::to_string(database))["roots"],
        json::array({renamed.string()}));
    // The path guard has to follow the rename as well, since it decides whether the file may be
    // used.
    EXPECT_EQ(lib.library().folders().sounds()->check(renamed.string()).verdict,
              PathGuard::Verdict::Allowed);
    // Only the file was chosen: its neighbours are not the library's.
    testing::write_sound(solo.parent_path() / "Neighbour.wav", {1, 8000, 800});
    EXPECT_EQ(lib.library()
                  .folders()
                  .sounds()
                  ->check((solo.parent_path() / "Neighbour.wav").string())
                  .verdict,
              PathGuard::Verdict::Outside);
}

TEST_F(SoundFileEdits, RenameRefusesNamesLeavingTheFolderOrTakingAnExistingFile) {
    const auto id = id_of("Door Wood Slam.wav");
    const std::string before = bytes_of(lib.root() / "Door Wood Slam.wav");
    const std::string other = bytes_of(lib.root() / "Door Metal Creak.wav");
    // The name is kept as JSON rather than a string, so the last case can send a number, which
    // fails validation with 422 before it is judged as a name.
    const struct {
        json name;
        int status;
    } cases[] = {
        {"Subfolder/Moved.wav", 400},
        {"..\\Moved.wav", 400},
        {"..", 400},
        {"a..b.wav", 400},
        {"   ", 400},
        {"tab\there.wav", 400},
        // Names the library does not index: the sound would vanish at the next start.
        {".a.wav", 400},
        {"b.txt", 400},
        {"readme.txt", 400},
        {"Door Wood Slam", 400},
        {std::string(252, 'x') + ".wav", 400},
        {"Door Metal Creak.wav", 409},
        {42, 422},
    };
    for (const auto& c : cases) {
        const auto response = rename(id, {{"name", c.name}});
        EXPECT_EQ(response.result_int(), c.status) << c.name.dump();
        // Names refused for their form share one error code and bring a message. The clash (409)
        // and the wrong type (422) are checked by status alone.
        if (c.status == 400) {
            const auto body = json::parse(response.body());
            EXPECT_EQ(body["error"]["code"], "invalid_name") << c.name.dump();
            EXPECT_TRUE(body["error"]["message"].is_string()) << response.body();
        }
    }
    // The longest name a folder can hold is still taken.
    const std::string longest = std::string(251, 'y') + ".wav";
    // 251 letters and the four of ".wav" make 255, while the refused name above has 252 and comes
    // to 256.
    EXPECT_EQ(rename(id, {{"name", longest}}).result_int(), 200);
    // Renamed back, so that the comparisons below find the file under its first name.
    EXPECT_EQ(rename(id, {{"name", "Door Wood Slam.wav"}}).result_int(), 200);
    EXPECT_EQ(rename(id, json::object()).result_int(), 422);
    EXPECT_EQ(rename(999999, {{"name", "x.wav"}}).result_int(), 404);
    EXPECT_EQ(bytes_of(lib.root() / "Door Wood Slam.wav"), before);
    EXPECT_EQ(bytes_of(lib.root() / "Door Metal Creak.wav"), other);
    EXPECT_FALSE(fs::exists(lib.root() / "Subfolder" / "Moved.wav"));
    // This is where "..\Moved.wav" would land if the backslash were taken as a folder separator.
    EXPECT_FALSE(fs::exists(lib.root().parent_path() / "Moved.wav"));
}

TEST_F(SoundFileEdits, SavingInTheWaveFileWritesTheTextsKeepsTheAudioAndIsIdempotent) {
    const auto id = id_of("Door Wood Slam.wav");
    const fs::path file = lib.root() / "Door Wood Slam.wav";
    // The samples and the folder listing are taken before the first save, to be compared after
    // both.
    const auto samples = samples_of(file);
    const auto folder_before = files_in(lib.root());
    const json body = {
        {"metadata", {{"description", "Oak door, hard slam"}, {"category", "DOORS"}}},
        {"ucs", {{"catid", "DOORWood"}}},
        {"saveInWave", true}};
    ASSERT_EQ(save(id, body).result_int(), 200);
    const std::string once = bytes_of(file);
    // The same save again must give the same bytes: texts are replaced in place, not added a
    // second time.
    ASSERT_EQ(save(id, body).result_int(), 200);
    EXPECT_EQ(bytes_of(file), once);
    EXPECT_EQ(comment_of(file), "Oak door, hard slam");
    EXPECT_EQ(samples_of(file), samples);
    EXPECT_EQ(files_in(lib.root()), folder_before); // no temporary copy left behind

    const auto detail = lib.get_json("/sound-library/assets/" + std::to_string(id));
    // The edits come back as they were sent, while the asset's own table metadata below shows the
    // edited description in effect.
    EXPECT_EQ(detail["metadataEdits"]["metadata"], body["metadata"]);
    EXPECT_EQ(detail["metadataEdits"]["ucs"], body["ucs"]);
    EXPECT_EQ(detail["metadataEdits"]["save_in_wave"], true);
    EXPECT_EQ(detail["asset"]["table_metadata"]["description"], "Oak door, hard slam");
}

// Two ways to leave a file untouched: a write into a file that is not WAVE is refused with 422,
// and a save with saveInWave off succeeds but stays in the library.
TEST_F(SoundFileEdits, ALibraryOnlySaveOrARefusedWaveWriteLeavesTheFileAlone) {
    const auto flac = id_of("Rain Heavy.flac");
    const std::string flac_before = bytes_of(lib.root() / "Rain Heavy.flac");
    const auto refused =
        save(flac,
             {{"metadata", {{"description", "x"}}}, {"ucs", json::object()}, {"saveInWave", true}});
    EXPECT_EQ(refused.result_int(), 422);
    EXPECT_EQ(bytes_of(lib.root() / "Rain Heavy.flac"), flac_before);

    const auto wav = id_of("Wooden Box Drop.wav");
    const std::string wav_before = bytes_of(lib.root() / "Wooden Box Drop.wav");
    ASSERT_EQ(save(wav, {{"metadata", {{"description", "library only"}}},
                         {"ucs", json::object()},
                         {"saveInWave", false}})
                  .result_int(),
              200);
    EXPECT_EQ(bytes_of(lib.root() / "Wooden Box Drop.wav"), wav_before);
    // The metadata has to be an object; plain text is refused even though no file would be
    // written.
    EXPECT_EQ(save(wav, {{"metadata", "text"}, {"ucs", json::object()}, {"saveInWave", false}})
                  .result_int(),
              422);
}

TEST_F(SoundFileEdits, SavingInTheWaveFileJudgesTheFileItOpensByWhereItReallyIs) {
    // Lies next to the library's root, so that a link inside the library can lead out of it.
    const fs::path outside = lib.root().parent_path() / "private.wav";
    testing::write_sound(
        outside, {1, 8000, 800, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long, int) { return 0.6; }});
    const std::string outside_before = bytes_of(outside);
    // Sounds whose files became links after they were indexed.
    struct Case {
        const char* sound;
        fs::path target;
        int status;
    };
    // The first link leads out of the library and must be refused. The second leads to another
    // file within it and is allowed, so being a link is not in itself a reason to refuse.
    const Case cases[] = {
        {"Door Wood Slam.wav", outside, 409},
        {"Wooden Box Drop.wav", lib.root() / "Subfolder" / "Footsteps Gravel.wav", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        const auto id = id_of(c.sound);
        // The file is swapped for a link without indexing again, so the library still knows the
        // sound by its old entry and has to notice the change when it opens the file.
        fs::remove(lib.root() / c.sound);
        fs::create_symlink(c.target, lib.root() / c.sound);
        const auto answer = save(id, {{"metadata", {{"description", "linked"}}},
                                      {"ucs", json::object()},
                                      {"saveInWave", true}});
        EXPECT_EQ(answer.result_int(), c.status) << answer.body();
        if (c.status == 409) {
            EXPECT_EQ(json::parse(answer.body())["error"]["code"], "outside_library");
        }
    }
    // Nothing of the outside audio came into the library, and nothing changed outside.
    EXPECT_TRUE(fs::is_symlink(lib.root() / "Door Wood Slam.wav"));
    EXPECT_EQ(bytes_of(outside), outside_before);
    // Looks for hidden edit copies by name, since one left in the root could hold the outside
    // file's audio.
    for (const auto& name : files_in(lib.root())) {
        EXPECT_FALSE(is_wave_edit_copy_name(name)) << name;
    }
    EXPECT_EQ(comment_of(lib.root() / "Wooden Box Drop.wav"), "linked");
}

TEST_F(SoundFileEdits, SavingInTheWaveFileRewritesOnlyTheTextChunksAndCarriesTheRestByteForByte) {
    using testing::TestChunk;
    const fs::path file = lib.root() / "Marked Hit.wav";
    const auto original = testing::marked_wave_chunks();
    // Built chunk by chunk rather than with the sound writer, so the test knows the exact bytes of
    // each chunk and can compare them one by one after the save.
    testing::write_bytes(file, testing::riff_wave_bytes(original));
    // The file was added after the fixture's first indexing, so it has no id until the library
    // indexes again.
    lib.library().start_indexing();
    lib.library().wait_until_indexed();
    const auto id = id_of("Marked Hit.wav");
    const auto samples = samples_of(file);

    // The empty category and the unknown "note" must leave no trace in the file. The exact list of
    // entries checked below would show either of them.
    ASSERT_EQ(save(id, {{"metadata",
                         {{"description", "Hit, with markers"},
                          {"title", "Marked Hit"},
                          {"category", ""},
                          {"note", "not a WAVE text"}}},
                        {"ucs", json::object()},
                        {"saveInWave", true}})
                  .result_int(),
              200);
    const std::string bytes = testing::file_bytes(file);
    const auto wave = testing::parse_riff_wave(bytes);
    // The RIFF size leaves out its own first 8 bytes, the tag and the size field, so it must equal
    // the file's length less 8.
    EXPECT_EQ(wave.riff_size, bytes.size() - 8);
    EXPECT_EQ(wave.pads, std::string(2, '\0')); // after the odd iXML and data chunks
    // Guards the loop, which reads both lists by the same index. It also shows that no chunk was
    // added or dropped.
    ASSERT_EQ(wave.chunks.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(original[i].id + " #" + std::to_string(i));
        EXPECT_EQ(wave.chunks[i].id, original[i].id);
        if (original[i].id == "bext") {
            // Only the description field changes.
            std::string description(256, '\0');
            // The text has 17 characters and replaces 17 zero bytes, so the field keeps its fixed
            // length of 256 and stays padded with zeros.
            description.replace(0, 17, "Hit, with markers");
            EXPECT_EQ(wave.chunks[i].data.substr(0, 256), description);
            EXPECT_EQ(wave.chunks[i].data.substr(256), original[i].data.substr(256));
        } else if (i + 1 == original.size()) {
            // The text list: the software name carried, the title changed, the comment added.
            EXPECT_EQ(testing::list_entries(wave.chunks[i].data),
                      (std::vector<TestChunk>{{"ISFT", std::string("Field Recorder 2\0", 17)},
                                              {"INAM", std::string("Marked Hit\0", 11)},
                                              {"ICMT", std::string("Hit, with markers\0", 18)}}));
        } else {
            // Every other chunk must match in id and data, and at the same position as before.
            EXPECT_EQ(wave.chunks[i], original[i]);
        }
    }
    EXPECT_EQ(samples_of(file), samples);
    EXPECT_EQ(comment_of(file), "Hit, with markers");

    // Clearing a text removes its entry and nothing else.
    ASSERT_EQ(
        save(id, {{"metadata", {{"title", ""}}}, {"ucs", json::object()}, {"saveInWave", true}})
            .result_int(),
        200);
    // This save named only the title. The comment is still there, so a text that is left out keeps
    // its value, while one sent empty is removed.
    const auto cleared = testing::parse_riff_wave(testing::file_bytes(file));
    EXPECT_EQ(testing::list_entries(cleared.chunks.back().data),
              (std::vector<TestChunk>{{"ISFT", std::string("Field Recorder 2\0", 17)},
                                      {"ICMT", std::string("Hit, with markers\0", 18)}}));
    // Compares all chunks but the last, the text list, with the state after the first save. The
    // description in "bext" is among them and must not change.
    EXPECT_EQ(std::vector(cleared.chunks.begin(), cleared.chunks.end() - 1),
              std::vector(wave.chunks.begin(), wave.chunks.end() - 1));
}

TEST_F(SoundFileEdits, AWaveFileWithoutATextListGetsOneAndADamagedOneIsLeftAlone) {
    using testing::TestChunk;
    auto plain = testing::marked_wave_chunks();
    // Relies on the text list being the last chunk of the fixture's file.
    plain.pop_back(); // no LIST/INFO
    const fs::path file = lib.root() / "Plain Hit.wav";
    testing::write_bytes(file, testing::riff_wave_bytes(plain));
    // A chunk that claims more bytes than the file has.
    std::string damaged_bytes = testing::riff_wave_bytes(plain);
    // Cuts 40 bytes off the end but leaves the sizes in the headers as they were, so the last
    // chunk now claims more than is there.
    damaged_bytes.resize(damaged_bytes.size() - 40);
    const fs::path damaged = lib.root() / "Damaged Hit.wav";
    testing::write_bytes(damaged, damaged_bytes);
    lib.library().start_indexing();
    lib.library().wait_until_indexed();
    const json body = {
        {"metadata", {{"description", "Plain"}}}, {"ucs", json::object()}, {"saveInWave", true}};

    ASSERT_EQ(save(id_of("Plain Hit.wav"), body).result_int(), 200);
    const auto wave = testing::parse_riff_wave(testing::file_bytes(file));
    // Exactly one chunk more than before: the new text list, which the checks below expect at the
    // end of the file.
    ASSERT_EQ(wave.chunks.size(), plain.size() + 1);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].id != "bext") { // whose description field takes the text too
            EXPECT_EQ(wave.chunks[i], plain[i]) << plain[i].id;
        }
    }
    EXPECT_EQ(wave.chunks.back().id, "LIST");
    EXPECT_EQ(testing::list_entries(wave.chunks.back().data),
              (std::vector<TestChunk>{{"ICMT", std::string("Plain\0", 6)}}));

    // A damaged file is refused before anything is written.
    const auto refused = WaveTextEdit::plan(damaged, {{"description", "Plain"}});
    // The plan answers either an edit or a text that says why there is none. The assertion has to
    // come first, because the next line reads the text.
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("damaged"), std::string::npos);
    EXPECT_EQ(testing::file_bytes(damaged), damaged_bytes);
    // Checks the whole folder, so it covers the copy used by the successful save as well as the
    // refused file.
    const auto names = files_in(lib.root());
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& name) {
        return name.find(".edit-") != std::string::npos;
    }));
}

TEST_F(SoundFileEdits, IndexingRemovesOnlyTheHiddenEditCopiesNoEditOwns) {
    // The ending of an edit copy is ".edit-" and 16 lowercase hex digits. The names kept below
    // each miss one condition for removal: the case, the length, the leading dot, or having no
    // owner.
    const std::string suffix = ".edit-0123456789abcdef";
    const auto root = lib.root();
    const std::vector<std::string> strays = {".Door Wood Slam.wav" + suffix, ".x" + suffix};
    const std::vector<std::string> kept = {
        ".Door Wood Slam.wav.edit-0123456789ABCDEF", // not a name we make
        ".Door Wood Slam.wav.edit-0123456789abcde",  // one digit short
        "Door Wood Slam.wav" + suffix,               // not hidden
        ".Door Metal Creak.wav" + suffix,            // an edit under way owns it
        ".notes.txt",
    };
    for (const auto& name : strays) {
        testing::write_text_file(root / name, "left behind");
    }
    for (const auto& name : kept) {
        testing::write_text_file(root / name, "not ours to remove");
    }
    // A folder whose name fits the pattern exactly must survive too, since edit copies are plain
    // files.
    fs::create_directory(root / (".folder" + suffix));
    const auto owner = id_of("Door Metal Creak.wav");
    // Records an edit in the journal as if it were still running, which makes the copy owned.
    // kept[3] is that copy's place in the list above, so the list's order matters here.
    lib.store().with([&](Database& db) {
        record_file_edit(db, owner, FileEditKind::WaveRewrite, root / "Door Metal Creak.wav",
                         root / kept[3]);
    });
    // The strays were written after the fixture's first indexing, so this second run is the one
    // that has to remove them.
    lib.library().start_indexing();
    lib.library().wait_until_indexed();
    for (const auto& name : strays) {
        EXPECT_FALSE(fs::exists(root / name)) << name;
    }
    for (const auto& name : kept) {
        EXPECT_TRUE(fs::exists(root / name)) << name;
    }
    EXPECT_TRUE(fs::is_directory(root / (".folder" + suffix)));
}

/// Saves held at a step of the edit, with the requests served by a real server on the four
/// request threads the sidecar runs.
struct HeldEdits {
    // Shared with the edit routes, so a test can ask how many edits are waiting for a sound.
    std::shared_ptr<AssetEditLocks> locks = std::make_shared<AssetEditLocks>();
    // The step at which saves are stopped. Renames do not pass it, so the gate holds back only
    // saves into WAVE files.
    StepGate gate{"wave-intent-recorded"};
};

// Bases are destroyed in reverse order, so the library goes before the gate and the locks that its
// edits use.
class SoundFileEditsHeld : protected HeldEdits, public SoundFileEdits {
protected:
    // HeldEdits is made first, so the routes get its locks and gate.
    SoundFileEditsHeld() : SoundFileEdits({nullptr, locks, gate.hook()}) {}
};

TEST_F(SoundFileEditsHeld, RequestsAreAnsweredWhileWaveSavesHoldTheirWorkers) {
    // A route that touches neither the library nor its locks, so a late answer can only mean that
    // no request thread was free.
    lib.router().add(http::verb::get, "/health", [](const Request&) {
        return json_response({{"ok", true}});
    });
    boost::asio::io_context io;
    Server server(io, lib.dispatcher(), lib.streams());
    const auto port = server.listen();
    // The threads join when this vector is destroyed. It is declared after the io context and the
    // server, so that happens while both still exist.
    std::vector<std::jthread> request_threads;
    for (int i = 0; i < 4; ++i) {
        request_threads.emplace_back([&io] { io.run(); });
    }
    const testing::Headers auth{{"Authorization", std::string("Bearer ") + testing::kLibraryToken},
                                {"Content-Type", "application/json"}};
    std::vector<std::future<HttpResponse>> saves;
    // As many saves as there are request threads. If saves ran on those threads, four held ones
    // would leave none to answer the health request.
    for (const auto* name : {"Door Wood Slam.wav", "Door Metal Creak.wav", "Wooden Box Drop.wav",
                             "Ambience Forest.wav"}) {
        const auto target =
            "/sound-library/assets/" + std::to_string(id_of(name)) + "/metadata-edits";
        saves.push_back(std::async(std::launch::async, [=] {
            return testing::http_call(port, http::verb::put, target, auth,
                                      json{{"metadata", {{"description", "held"}}},
                                           {"ucs", json::object()},
                                           {"saveInWave", true}}
                                          .dump());
        }));
    }
    // Two held saves are enough to go on, so the test does not depend on all four being worked on
    // at once.
    ASSERT_TRUE(gate.wait_for_held(2));
    auto health = std::async(std::launch::async, [&] {
        return testing::http_call(port, http::verb::get, "/health", auth);
    });
    // The answer is stored and checked after the release. Failing here would leave the saves held,
    // and a future from std::async waits for its task when it is destroyed.
    const bool answered_while_held = health.wait_for(20s) == std::future_status::ready;
    gate.release();
    EXPECT_TRUE(answered_while_held);
    EXPECT_EQ(health.get().result_int(), 200);
    for (auto& save : saves) {
        EXPECT_EQ(save.get().result_int(), 200);
    }
    EXPECT_EQ(comment_of(lib.root() / "Door Wood Slam.wav"), "held");
    // Stopping the io context lets run() return on all four threads, so they can be joined at the
    // end of the test.
    server.stop();
    io.stop();
}

TEST_F(SoundFileEditsHeld, ARenameOfASoundWaitsForItsSaveAndMovesTheSavedFile) {
    const auto id = id_of("Door Wood Slam.wav");
    auto saved = std::async(std::launch::async, [&] {
        return save(id, {{"metadata", {{"description", "Oak door"}}},
                         {"ucs", json::object()},
                         {"saveInWave", true}});
    });
    // The save must have reached the gate before the rename starts, or the rename might get the
    // sound's lock first.
    ASSERT_TRUE(gate.wait_for_held(1));
    auto renamed = std::async(std::launch::async, [&] {
        return rename(id, {{"name", "Door Oak Slam.wav"}});
    });
    // The rename is held back by the sound's lock (it must not finish while the save runs).
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Ends when the rename is waiting for the lock, when it has finished (which the check below
    // reports), or after 20 seconds. The 1 ms wait on the future also paces the loop.
    while (locks->waiting(id) == 0 && renamed.wait_for(1ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ(locks->waiting(id), 1u);
    gate.release();
    EXPECT_EQ(saved.get().result_int(), 200);
    const auto answer = renamed.get();
    ASSERT_EQ(answer.result_int(), 200) << answer.body();

    EXPECT_FALSE(fs::exists(lib.root() / "Door Wood Slam.wav"));
    // The text is found in the file under its new name, so the rename moved the saved file and the
    // save did not write to the old path afterwards.
    EXPECT_EQ(comment_of(lib.root() / "Door Oak Slam.wav"), "Oak door");
    const auto detail = lib.get_json("/sound-library/assets/" + std::to_string(id));
    EXPECT_EQ(detail["asset"]["path"], (fs::canonical(lib.root()) / "Door Oak Slam.wav").string());
    EXPECT_EQ(detail["metadataEdits"]["metadata"]["description"], "Oak door");
}

/// Edits that end at one step as a kill there leaves them: the step throws, so nothing after it
/// runs.
struct CutShortStep {
    // Read when a step is reached, not when the hook is made, so a test can choose another step
    // for each case.
    std::string step;
};

// The step is a base placed before the fixture, so it exists before the library gets the hook and
// until after the library is gone.
class SoundFileEditsCutShort : protected CutShortStep, public SoundFileEdits {
protected:
    SoundFileEditsCutShort()
        : SoundFileEdits({nullptr, nullptr, [this](std::string_view reached) {
                              if (reached == step) {
                                  throw std::runtime_error("cut short at " + step);
                              }
                          }}) {}
};

TEST_F(SoundFileEditsCutShort, AnEditOfAFileImportedOnItsOwnCutShortIsFinishedOrUndoneAtStart) {
    struct Case {
        std::string step;
        bool rename;  // else a save in the WAVE file
        bool renamed; // after the next start
    };
    // A rename stopped before the file moved is undone, and one stopped after the move is
    // finished. So "rename-intent-recorded" ends with the old name and "rename-file-moved" with
    // the new one. The unfinished save leaves the name as it was.
    const Case cases[] = {
        {"rename-intent-recorded", true, false},
        {"rename-file-moved", true, true},
        {"rename-index-updated", true, true},
        {"wave-copy-written", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Each case works in a folder of its own, so the listing at the end shows just the files
        // of that case.
        const fs::path folder = fs::canonical(lib.root()).parent_path() / "Elsewhere" / c.step;
        const std::string name = c.step + ".wav";
        testing::write_sound(folder / name, {1, 8000, 800});
        const auto database = import_on_its_own(folder / name, c.step);
        const auto id = id_of(name);
        // Set only once the import is done and the id is known, so that nothing but the edit
        // itself is cut short.
        step = c.step;
        const auto cut = c.rename ? rename(id, {{"name", "Renamed " + name}})
                                  : save(id, {{"metadata", {{"description", "struck once"}}},
                                              {"ucs", json::object()},
                                              {"saveInWave", true}});
        // The exception from the hook reaches the client as a server error, and the journal entry
        // stays behind for the next start to settle.
        EXPECT_EQ(cut.result_int(), 500);
        // From here on the hook matches none of the steps, so the recovery and the requests below
        // run through.
        step.clear();

        // The next start: the folders are read from the store, then the journal.
        std::vector<std::string> notices;
        // A second library on the same store stands in for the restarted one. It is not told to
        // index, so what follows is the work of the recovery and not of a new scan.
        SoundLibrary next(lib.store(), {lib.root()}, notices);
        recover_file_edits(lib.store(), next.folders());
        const std::string kept_name = c.renamed ? "Renamed " + name : name;
        const fs::path kept = folder / kept_name;
        // One file under one name (no hidden copy), the sound under its id at that name, and
        // the name its database's: previews and edits of it are allowed.
        EXPECT_EQ(files_in(folder), std::vector{kept_name});
        // Asked through the first library, which shares the store, so the recovered path must have
        // been written there.
        EXPECT_EQ(lib.get_json("/sound-library/assets/" + std::to_string(id))["asset"]["path"],
                  kept.string());
        EXPECT_EQ(next.folders().sources(database), std::vector{kept});
        // Folders read afresh from the store, with none configured, show that the source was saved
        // and not just corrected in the memory of the library above.
        EXPECT_EQ(LibraryFolders(lib.store(), {}).sources(database), std::vector{kept});
        EXPECT_EQ(next.folders().sounds()->check(kept.string()).verdict,
                  PathGuard::Verdict::Allowed);
        // The database must also claim the file as its own, beyond the guard allowing its path.
        EXPECT_TRUE(next.holds(database, kept));
    }
}

} // namespace
} // namespace quillarby::sidecar
