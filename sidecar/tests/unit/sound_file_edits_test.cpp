// Renaming a sound's file and saving edited texts, through the routes.
#include "sound/sound_file.h"
#include "sound_library_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class SoundFileEdits : public ::testing::Test {
protected:
    testing::SoundLibraryFixture lib;

    std::int64_t id_of(const std::string& name) {
        const auto page = lib.get_json("/sound-library/search?pageSize=100");
        for (const auto& record : page["records"]) {
            if (record["name"] == name)
                return record["id"].get<std::int64_t>();
        }
        ADD_FAILURE() << "no sound " << name;
        return 0;
    }

    HttpResponse rename(std::int64_t id, const json& body) {
        return lib.call(http::verb::patch, "/sound-library/assets/" + std::to_string(id) + "/file",
                        body.dump());
    }

    HttpResponse save(std::int64_t id, const json& body) {
        return lib.call(http::verb::put,
                        "/sound-library/assets/" + std::to_string(id) + "/metadata-edits",
                        body.dump());
    }

    static std::string bytes_of(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::vector<double> samples_of(const fs::path& file) {
        auto opened = SoundFile::open(file);
        auto& sound = std::get<SoundFile>(opened);
        sf_command(sound.handle(), SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        std::vector<double> samples(
            static_cast<std::size_t>(sound.info().frames * sound.info().channels));
        sf_readf_double(sound.handle(), samples.data(), sound.info().frames);
        return samples;
    }

    static std::string comment_of(const fs::path& file) {
        auto opened = SoundFile::open(file);
        const char* text = sf_get_string(std::get<SoundFile>(opened).handle(), SF_STR_COMMENT);
        return text == nullptr ? std::string() : std::string(text);
    }

    std::vector<std::string> files_in(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SoundFileEdits, RenameMovesTheFileInItsFolderAndAnswersTheRenamedSound) {
    const auto id = id_of("Door Wood Slam.wav");
    const std::string before = bytes_of(lib.root() / "Door Wood Slam.wav");
    const auto response = rename(id, {{"name", "Door Oak Slam.wav"}});
    ASSERT_EQ(response.result_int(), 200) << response.body();
    const auto asset = json::parse(response.body())["asset"];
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

TEST_F(SoundFileEdits, RenameRefusesNamesLeavingTheFolderOrTakingAnExistingFile) {
    const auto id = id_of("Door Wood Slam.wav");
    const std::string before = bytes_of(lib.root() / "Door Wood Slam.wav");
    const std::string other = bytes_of(lib.root() / "Door Metal Creak.wav");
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
        {"Door Metal Creak.wav", 409},
        {"readme.txt", 409},
        {42, 422},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rename(id, {{"name", c.name}}).result_int(), c.status) << c.name.dump();
    }
    EXPECT_EQ(rename(id, json::object()).result_int(), 422);
    EXPECT_EQ(rename(999999, {{"name", "x.wav"}}).result_int(), 404);
    EXPECT_EQ(bytes_of(lib.root() / "Door Wood Slam.wav"), before);
    EXPECT_EQ(bytes_of(lib.root() / "Door Metal Creak.wav"), other);
    EXPECT_FALSE(fs::exists(lib.root() / "Subfolder" / "Moved.wav"));
    EXPECT_FALSE(fs::exists(lib.root().parent_path() / "Moved.wav"));
}

TEST_F(SoundFileEdits, SavingInTheWaveFileWritesTheTextsKeepsTheAudioAndIsIdempotent) {
    const auto id = id_of("Door Wood Slam.wav");
    const fs::path file = lib.root() / "Door Wood Slam.wav";
    const auto samples = samples_of(file);
    const auto folder_before = files_in(lib.root());
    const json body = {
        {"metadata", {{"description", "Oak door, hard slam"}, {"category", "DOORS"}}},
        {"ucs", {{"catid", "DOORWood"}}},
        {"saveInWave", true}};
    ASSERT_EQ(save(id, body).result_int(), 200);
    const std::string once = bytes_of(file);
    ASSERT_EQ(save(id, body).result_int(), 200);
    EXPECT_EQ(bytes_of(file), once);
    EXPECT_EQ(comment_of(file), "Oak door, hard slam");
    EXPECT_EQ(samples_of(file), samples);
    EXPECT_EQ(files_in(lib.root()), folder_before); // no temporary copy left behind

    const auto detail = lib.get_json("/sound-library/assets/" + std::to_string(id));
    EXPECT_EQ(detail["metadataEdits"]["metadata"], body["metadata"]);
    EXPECT_EQ(detail["metadataEdits"]["ucs"], body["ucs"]);
    EXPECT_EQ(detail["metadataEdits"]["save_in_wave"], true);
    EXPECT_EQ(detail["asset"]["table_metadata"]["description"], "Oak door, hard slam");
}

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
    EXPECT_EQ(save(wav, {{"metadata", "text"}, {"ucs", json::object()}, {"saveInWave", false}})
                  .result_int(),
              422);
}

} // namespace
} // namespace quillarby::sidecar
