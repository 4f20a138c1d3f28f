// Artwork pick-up by the indexer and the image routes over it.
#include "http/dispatcher.h"
#include "http/router.h"
#include "joined_migrations.h"
#include "routes/sound_library.h"
#include "sound/artwork_index.h"
#include "sound/library_folders.h"
#include "sound/sound_library.h"
#include "sound/sound_schema.h"
#include "sound_fixtures.h"
#include "store/store.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
using testing::write_sound;
using testing::write_text_file;

// Given to the dispatcher and sent by each request in call(), so the two match.
constexpr const char* kSoundArtworkToken = "artwork-token";

// The smallest files that open as each format (the leading bytes are what the sidecar reads).
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "red picture";
// The leading bytes stand in their own literal because a hex escape takes in all hex digits that
// follow: joined to the text, \xE0 would also swallow the "c" of "cover".
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "cover picture";
// Same leading bytes as kPng with a different tail, so it is still a PNG but hashes to another
// artwork key.
const std::string kOtherPng = std::string("\x89PNG\r\n\x1a\n", 8) + "blue picture";

/// A library of sounds with and without artwork:
///   Forest/Birds.wav + Forest/birds.PNG (own image, stem matched in any case)
///   Forest/Wind.wav (no own image: the folder's cover.jpg)
///   Forest/Stream.wav (no own image: cover.jpg too)
///   Door Slam.wav + Door Slam.png (same bytes as birds.PNG: one artwork key)
///   Plain.wav (nothing), Fake.wav + Fake.jpg (not an image)
class SoundArtwork : public ::testing::Test {
protected:
    // The order matters: files are on disk before indexing starts, indexing has finished before
    // the search, and the routes are registered before the first request. The records found are
    // kept by name, so tests can look up ids that the store assigned.
    void SetUp() override {
        const auto root = dir_.path() / "library";
        // Other.wav gets an image of its own with bytes that no other sound shares, which makes
        // three distinct valid images in the library.
        for (const auto* name : {"Forest/Birds.wav", "Forest/Wind.wav", "Forest/Stream.wav",
                                 "Door Slam.wav", "Plain.wav", "Fake.wav", "Other.wav"}) {
            write_sound(root / name, {});
        }
        write_text_file(root / "Forest" / "birds.PNG", kPng);
        write_text_file(root / "Forest" / "cover.jpg", kJpeg);
        write_text_file(root / "Door Slam.png", kPng);
        write_text_file(root / "Fake.jpg", "just text");
        write_text_file(root / "Other.png", kOtherPng);
        // One database holds the tables of both the sound index and the library folders, so the
        // two sets of migrations are joined before the store opens.
        store_ = std::make_unique<Store>(
            dir_.path() / "sidecar.sqlite3",
            testing::joined_migrations({sound_index_migrations(), library_folder_migrations()}));
        std::vector<std::string> notices;
        library_ = std::make_shared<SoundLibrary>(*store_, std::vector{root}, notices);
        library_->start_indexing();
        // Indexing goes on after start_indexing() returns; without this wait the search below
        // could see only part of the library.
        library_->wait_until_indexed();
        register_sound_library_routes(router_, library_);
        // A page of 100 holds all seven sounds, so no cursor has to be followed.
        const json sounds = get_json("/sound-library/search?pageSize=100");
        for (const auto& record : sounds["records"]) {
            // Keyed by bare file name without the folder. Two sounds of the same name would
            // overwrite each other here, so names in the fixture must stay unique.
            records_[record["name"].get<std::string>()] = record;
        }
    }

    // Hands the request straight to the dispatcher without a socket. The version 11 means
    // HTTP/1.1. A body is declared as JSON, and prepare_payload() comes after the body is set
    // because it derives the content length from it.
    HttpResponse call(http::verb method, const std::string& target, const std::string& body = {}) {
        HttpRequest request{method, target, 11};
        request.set(http::field::authorization, std::string("Bearer ") + kSoundArtworkToken);
        if (!body.empty()) {
            request.set(http::field::content_type, "application/json");
        }
        request.body() = body;
        request.prepare_payload();
        return dispatcher_.handle(request);
    }
    json get_json(const std::string& target) {
        const auto response = call(http::verb::get, target);
        EXPECT_EQ(response.result_int(), 200) << target << ": " << response.body();
        return json::parse(response.body());
    }
    // Parses the answer for error statuses too, so a refusal must also carry a JSON body or the
    // parse throws. Callers testing a refusal pass its status and may ignore the returned value.
    json post_json(const std::string& target, const json& body, int status = 200) {
        const auto response = call(http::verb::post, target, body.dump());
        EXPECT_EQ(response.result_int(), status) << target << ": " << response.body();
        return json::parse(response.body());
    }
    // An unknown name is reported by the check, and then at() throws, so a wrong id never reaches
    // a request.
    std::int64_t id(const std::string& name) {
        EXPECT_TRUE(records_.contains(name)) << name;
        return records_.at(name)["id"];
    }
    // A null key, meaning no artwork, becomes an empty string so that tables of expected keys can
    // hold plain strings.
    std::string key(const std::string& name) {
        const json& value = records_.at(name)["artwork_key"];
        return value.is_null() ? "" : value.get<std::string>();
    }

    // Members are destroyed in reverse order: the library goes before the store it was built on,
    // and the temporary directory goes last, after the database inside it is closed. The
    // dispatcher is likewise declared after the router it is built from.
    testing::TempDir dir_;
    std::unique_ptr<Store> store_;
    std::shared_ptr<SoundLibrary> library_;
    Router router_;
    Dispatcher dispatcher_{kSoundArtworkToken, router_};
    std::map<std::string, json> records_;
};

// The expected key is the SHA-256 of the image bytes, so Birds.wav and Door Slam.wav share a key
// although their images lie in different folders. Fake.jpg has a matching name but no image bytes,
// so Fake.wav ends up without artwork, like Plain.wav.
TEST_F(SoundArtwork, IndexerTakesTheSoundsOwnImageElseTheFolderCover) {
    const struct {
        const char* name;
        std::string expected_key;
    } cases[] = {
        {"Birds.wav", sha256_hex(kPng)},
        {"Door Slam.wav", sha256_hex(kPng)},
        {"Wind.wav", sha256_hex(kJpeg)},
        {"Stream.wav", sha256_hex(kJpeg)},
        {"Other.wav", sha256_hex(kOtherPng)},
        {"Plain.wav", ""},
        {"Fake.wav", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key(c.name), c.expected_key) << c.name;
        // The flag and the key have to agree: a sound has artwork exactly when its key is not
        // empty.
        EXPECT_EQ(records_.at(c.name)["has_artwork"].get<bool>(), !c.expected_key.empty())
            << c.name;
    }
}

// Whatever variant or size is asked for, the answer is the stored file byte for byte, not a scaled
// copy. The entity tag is the artwork key in quotes, so it changes when the image bytes do.
TEST_F(SoundArtwork, ImageRouteServesTheBytesWithTheirTypeAndVersion) {
    for (const auto* query : {"variant=list-v3-1x", "variant=list-v3-1_5x", "variant=list-v3-2x",
                              "variant=gallery-v1", "size=480", "size=960"}) {
        const auto response =
            call(http::verb::get,
                 "/sound-library/assets/" + std::to_string(id("Wind.wav")) + "/image?" + query);
        ASSERT_EQ(response.result_int(), 200) << query;
        EXPECT_EQ(response.body(), kJpeg) << query;
        EXPECT_EQ(response[http::field::content_type], "image/jpeg");
        EXPECT_EQ(response[http::field::etag], "\"" + sha256_hex(kJpeg) + "\"");
    }
}

// A well-formed request with nothing to show, either a sound without an image or an unknown id,
// gives 404. An unknown variant, a size of 31 or 1601, or an id that is not a number gives 422.
TEST_F(SoundArtwork, ImageRouteAnswers404ForNoImageAnd422ForBadInput) {
    const struct {
        std::string target;
        int status;
    } cases[] = {
        {"/sound-library/assets/" + std::to_string(id("Plain.wav")) + "/image?variant=list-v3-1x",
         404},
        {"/sound-library/assets/999999/image?variant=list-v3-1x", 404},
        {"/sound-library/assets/" + std::to_string(id("Wind.wav")) + "/image?variant=huge", 422},
        {"/sound-library/assets/" + std::to_string(id("Wind.wav")) + "/image?size=31", 422},
        {"/sound-library/assets/" + std::to_string(id("Wind.wav")) + "/image?size=1601", 422},
        {"/sound-library/assets/abc/image", 422},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(http::verb::get, c.target).result_int(), c.status) << c.target;
    }
}

TEST_F(SoundArtwork, ImageOfAFolderSwappedForALinkIsNotServed) {
    const auto forest = dir_.path() / "library" / "Forest";
    const auto outside = dir_.path() / "outside";
    std::filesystem::rename(forest, outside);
    // The old path now leads through the link to the very same bytes, so a plain open would
    // succeed. The index still names Wind.wav, which means the refusal has to come from a check
    // made when the image is served.
    std::filesystem::create_directory_symlink(outside, forest);
    const auto target =
        "/sound-library/assets/" + std::to_string(id("Wind.wav")) + "/image?variant=list-v3-1x";
    EXPECT_EQ(call(http::verb::get, target).result_int(), 404);
    const json answer = post_json("/sound-library/images/batch", {{"assetIds", {id("Wind.wav")}}});
    // The batch route does not fail as a whole; it lists the sound among the missing.
    EXPECT_EQ(answer["missing"], json({id("Wind.wav")}));
}

TEST_F(SoundArtwork, BatchAnswersImagesAsBase64AndListsTheMissing) {
    // Mixes a sound with an image, one without and an id that does not exist. The last two are
    // treated alike and come back in the order they were asked for.
    const json answer = post_json("/sound-library/images/batch",
                                  {{"assetIds", {id("Birds.wav"), id("Plain.wav"), 424242}},
                                   {"waitMs", 350},
                                   {"variant", "list-v3-1_5x"}});
    EXPECT_TRUE(answer["enabled"].get<bool>());
    ASSERT_EQ(answer["images"].size(), 1u);
    EXPECT_EQ(answer["images"][0]["assetId"], id("Birds.wav"));
    EXPECT_EQ(answer["images"][0]["mediaType"], "image/png");
    EXPECT_EQ(answer["images"][0]["sourceVersion"], sha256_hex(kPng));
    // "\x89PNG\r\n\x1a\n" + "red picture" in base64.
    EXPECT_EQ(answer["images"][0]["data"], "iVBORw0KGgpyZWQgcGljdHVyZQ==");
    EXPECT_EQ(answer["missing"], json({id("Plain.wav"), 424242}));
}

TEST_F(SoundArtwork, BatchLeavesImagesBeyondItsSizeForTheNextAttempt) {
    const auto root = dir_.path() / "library";
    // 8 + 3 * 1048576 = 3145736 bytes, so the two images together exceed 6 MB before base64 adds a
    // third.
    const std::string big = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3 << 20, 'a');
    write_sound(root / "Big One.wav", {});
    write_sound(root / "Big Two.wav", {});
    write_text_file(root / "Big One.png", big);
    // The extra byte gives the second image its own key, so the two cannot be taken for one shared
    // artwork.
    write_text_file(root / "Big Two.png", big + "b");
    // SetUp has already indexed once; a second run is needed to pick up the new files, and waiting
    // for it keeps the search from coming too early.
    library_->start_indexing();
    library_->wait_until_indexed();
    const json sounds = get_json("/sound-library/search?q=big");
    ASSERT_EQ(sounds["records"].size(), 2u);
    const json answer = post_json(
        "/sound-library/images/batch",
        {{"assetIds", {sounds["records"][0]["id"], sounds["records"][1]["id"], id("Plain.wav")}}});
    EXPECT_EQ(answer["images"].size(), 1u);
    // The image that did not fit appears in neither list. Missing means that there is no image, so
    // a caller can tell an id to ask for again from one to give up on.
    EXPECT_EQ(answer["missing"], json({id("Plain.wav")}));
}

TEST_F(SoundArtwork, BatchAndGroupsRefuseTooManyIdsAndUnknownVariants) {
    const json nine = json::array({1, 2, 3, 4, 5, 6, 7, 8, 9});
    post_json("/sound-library/images/batch", {{"assetIds", nine}}, 422);
    // The single-image route accepts this variant, but the batch route refuses it, so the two have
    // separate lists of variants.
    post_json("/sound-library/images/batch", {{"assetIds", {1}}, {"variant", "gallery-v1"}}, 422);
    post_json("/sound-library/images/batch", {{"assetIds", {1}}, {"variant", "list-v9"}}, 422);
    // The id is a string here; it is refused and not converted to a number.
    post_json("/sound-library/images/batch", {{"assetIds", {"1"}}}, 422);
    json many = json::array();
    // The groups route gets 251 ids, far more than the nine that the batch route already refuses.
    for (int i = 1; i <= 251; ++i) {
        many.push_back(i);
    }
    post_json("/sound-library/images/groups", {{"assetIds", many}}, 422);
}

TEST_F(SoundArtwork, GroupsNameEachSoundsArtworkKey) {
    const json answer = post_json(
        "/sound-library/images/groups",
        {{"assetIds", {id("Birds.wav"), id("Wind.wav"), id("Fake.wav")}}, {"waitMs", 350}});
    EXPECT_TRUE(answer["ok"].get<bool>());
    // Groups come in the order of the requested ids. Each pairs a sound with its key and carries
    // no image data.
    EXPECT_EQ(answer["groups"],
              json({{{"assetId", id("Birds.wav")}, {"groupKey", sha256_hex(kPng)}},
                    {{"assetId", id("Wind.wav")}, {"groupKey", sha256_hex(kJpeg)}}}));
    EXPECT_EQ(answer["missing"], json({id("Fake.wav")}));
    // Indexing has finished in SetUp, so no sound is still waiting for its artwork to be
    // determined.
    EXPECT_EQ(answer["pending"], json::array());
}

// Stream.wav and Wind.wav both fall back to the folder's cover.jpg and so form a group of two. The
// group is listed by name and includes the sound it was asked for.
TEST_F(SoundArtwork, ImageGroupListsTheSoundsSharingOneImagePageByPage) {
    const std::string base =
        "/sound-library/assets/" + std::to_string(id("Stream.wav")) + "/image-group";
    const json first = get_json(base + "?pageSize=1");
    EXPECT_EQ(first["groupKey"], sha256_hex(kJpeg));
    // Counts the whole group, not the single record on this page.
    EXPECT_EQ(first["total"], 2);
    ASSERT_EQ(first["records"].size(), 1u);
    EXPECT_EQ(first["records"][0]["name"], "Stream.wav");
    ASSERT_TRUE(first["next_cursor"].is_string());
    // The cursor is sent back just as it was received. On the last page it is null, which tells
    // the caller to stop.
    const json second =
        get_json(base + "?pageSize=1&cursor=" + first["next_cursor"].get<std::string>());
    ASSERT_EQ(second["records"].size(), 1u);
    EXPECT_EQ(second["records"][0]["name"], "Wind.wav");
    EXPECT_TRUE(second["next_cursor"].is_null());
    EXPECT_TRUE(second["indexComplete"].get<bool>());

    // Filtering by a database that holds none of the sounds empties the list but still answers
    // 200, whereas a sound without an image has no group at all and gives 404.
    EXPECT_EQ(get_json(base + "?databaseIds=0")["records"], json::array());
    EXPECT_EQ(call(http::verb::get,
                   "/sound-library/assets/" + std::to_string(id("Plain.wav")) + "/image-group")
                  .result_int(),
              404);
}

TEST_F(SoundArtwork, ArtworksListsOneSoundPerDistinctImage) {
    const json all = get_json("/sound-library/artworks");
    std::vector<std::string> names;
    for (const auto& record : all["records"]) {
        names.push_back(record["name"]);
    }
    // In name order, the first sound of each image.
    EXPECT_EQ(names, (std::vector<std::string>{"Birds.wav", "Other.wav", "Stream.wav"}));
    EXPECT_TRUE(all["next_cursor"].is_null());

    const json first = get_json("/sound-library/artworks?pageSize=2");
    ASSERT_EQ(first["records"].size(), 2u);
    const json rest = get_json("/sound-library/artworks?pageSize=2&cursor=" +
                               first["next_cursor"].get<std::string>());
    // Two records and then one add up to the three images, so no image is repeated or lost across
    // the page break.
    ASSERT_EQ(rest["records"].size(), 1u);
    EXPECT_EQ(rest["records"][0]["name"], "Stream.wav");

    // The search applies before one sound is picked per image. Birds.wav does not match "door", so
    // Door Slam.wav now stands for the image they share.
    const json door = get_json("/sound-library/artworks?q=door");
    ASSERT_EQ(door["records"].size(), 1u);
    EXPECT_EQ(door["records"][0]["name"], "Door Slam.wav");
}

} // namespace
} // namespace quillarby::sidecar
