/*
 * Drives the /assets routes with requests and checks the outcome through the answers, the
 * /assets/summary listing and the sound search. One sound library serves the whole suite, and the
 * sidebar tables are emptied before each test, so a test must create the folders, playlists and
 * chats it needs. Folders and playlists are made through the routes, chats by direct inserts. Ids
 * are always taken from what was created or found, except where a test wants one that does not
 * exist.
 */
#include "routes/assets.h"
#include "sound_library_fixture.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
using testing::SoundLibraryFixture;

class SidecarAssets : public ::testing::Test {
protected:
    // Runs once for the suite. The asset routes are added to the library's own router and work on
    // its store, so a playlist changed through them can be checked with the library's search.
    static void SetUpTestSuite() {
        library_ = std::make_unique<SoundLibraryFixture>();
        register_assets_routes(library_->router(), library_->store());
    }
    static void TearDownTestSuite() { library_.reset(); }
    static SoundLibraryFixture& lib() { return *library_; }

    void SetUp() override {
        // Each test starts from an empty sidebar over the same indexed sounds.
        lib().store().with([](Database& db) {
            db.exec("DELETE FROM asset_pins; DELETE FROM asset_sidebar_order;"
                    " DELETE FROM asset_playlists; DELETE FROM asset_folders; DELETE FROM chats;");
        });
    }

    struct Answer {
        http::status status;
        json body;
    };

    static Answer call(http::verb method, const std::string& target, const json& body = nullptr) {
        const auto response = lib().call(method, target, body.is_null() ? "" : body.dump());
        // Every answer, DELETE and errors included, is JSON.
        return {response.result(), json::parse(response.body())};
    }

    // If the folder is refused, the answer has no id and the conversion to a number throws, so a
    // test cannot carry on with a folder that was never made.
    static std::int64_t make_folder(const std::string& name) {
        return call(http::verb::post, "/assets/folders", {{"name", name}}).body["folder"]["id"];
    }
    // With a null folder the folderId key is left out altogether, which puts the playlist at the
    // top level.
    static std::int64_t make_playlist(const std::string& name, json folder = nullptr) {
        json body = {{"name", name}};
        if (!folder.is_null()) {
            body["folderId"] = folder;
        }
        return call(http::verb::post, "/assets/playlists", body).body["playlist"]["id"];
    }
    // Inserts the rows straight into the database, with as many identical user messages as asked
    // for, because only their number matters to the summary.
    static std::int64_t make_chat(const std::string& title, int messages) {
        return lib().store().with([&](Database& db) {
            db.prepare("INSERT INTO chats (title) VALUES (?)").bind(1, title).run();
            // Read before the messages are inserted, as each of those inserts changes the last row
            // id.
            const auto id = db.last_insert_rowid();
            for (int i = 0; i < messages; ++i) {
                db.prepare(
                      "INSERT INTO chat_messages (chat_id, role, message) VALUES (?, 'user', 'hi')")
                    .bind(1, id)
                    .run();
            }
            return id;
        });
    }
    static json summary() { return call(http::verb::get, "/assets/summary").body; }
    // Builds a list in the form the summary uses for pins and for the sidebar order, so a whole
    // list is compared at once, its order included.
    static json items(std::initializer_list<std::pair<const char*, std::int64_t>> list) {
        json out = json::array();
        for (const auto& [type, id] : list) {
            out.push_back({{"item_type", type}, {"item_id", id}});
        }
        return out;
    }
    static std::vector<std::string> sound_names(const json& answer) {
        std::vector<std::string> names;
        for (const auto& record : answer["records"]) {
            names.push_back(record["name"]);
        }
        return names;
    }
    // Takes the first hit for the name. When nothing matches, at(0) throws, so a missing sound
    // shows up here and not as a puzzling failure later on.
    static std::int64_t sound_id(const std::string& name) {
        const auto answer = lib().get_json("/sound-library/search?q=" + testing::encode(name));
        return answer["records"].at(0)["id"];
    }

    // Static because gtest makes a new fixture object for each test, while the library has to last
    // for the whole suite.
    static std::unique_ptr<SoundLibraryFixture> library_;
};

std::unique_ptr<SoundLibraryFixture> SidecarAssets::library_;

// Folders are compared with each other by name, playlists only with those in the same container.
// The Foley folder made first serves three times: as the name already taken, as the second home
// for "Hits" and as the target of the refused move.
TEST_F(SidecarAssets, NamesAreTrimmedAndUniqueInTheirContainerInAnyLetterCase) {
    const auto created = call(http::verb::post, "/assets/folders", {{"name", "  Foley  "}});
    EXPECT_EQ(created.status, http::status::created);
    EXPECT_EQ(created.body["folder"]["name"], "Foley");
    EXPECT_TRUE(created.body["folder"]["parent_id"].is_null());
    const auto folder = created.body["folder"]["id"].get<std::int64_t>();

    const auto taken = call(http::verb::post, "/assets/folders", {{"name", "foley"}});
    EXPECT_EQ(taken.status, http::status::conflict);
    EXPECT_NE(taken.body["error"]["message"].get<std::string>().find("already exists"),
              std::string::npos);

    // Nothing is left of this name after trimming, which makes the request invalid (422) and not a
    // clash with another name (409).
    const auto blank = call(http::verb::post, "/assets/folders", {{"name", " \t"}});
    EXPECT_EQ(blank.status, http::status::unprocessable_entity);

    // Playlists are unique per folder: the same name may live at the top and in a folder.
    const auto top = make_playlist("Hits");
    EXPECT_GT(make_playlist("Hits", folder), 0);
    // Without a folderId this goes to the top level, where it meets "Hits" in another letter case.
    EXPECT_EQ(call(http::verb::post, "/assets/playlists", {{"name", "HITS"}}).status,
              http::status::conflict);
    // Moving into a folder that holds the name is refused too, and changes nothing.
    const auto move =
        call(http::verb::patch, "/assets/playlists/" + std::to_string(top), {{"folderId", folder}});
    EXPECT_EQ(move.status, http::status::conflict);
    // The other "Hits" already has a folder, so a null folder_id can only belong to the top-level
    // playlist, which therefore stayed where it was.
    EXPECT_TRUE(summary()["playlists"].at(0)["folder_id"].is_null());

    const auto second = make_folder("Second");
    // Renaming is held to the same rule as creating: "FOLEY" clashes with the folder stored as
    // "Foley", while an unused name goes through.
    const auto rename =
        call(http::verb::patch, "/assets/folders/" + std::to_string(second), {{"name", "FOLEY"}});
    EXPECT_EQ(rename.status, http::status::conflict);
    EXPECT_EQ(
        call(http::verb::patch, "/assets/folders/" + std::to_string(second), {{"name", "Whooshes"}})
            .status,
        http::status::ok);
    EXPECT_EQ(summary()["folders"].at(1)["name"], "Whooshes");
}

// Uses one set of items to check message counts, pins and the sidebar order. Pins follow the order
// in which they were made and the sidebar follows the order that was sent, so the two lists differ
// for the same items.
TEST_F(SidecarAssets, SummaryCountsMessagesKeepsPinOrderAndOrderPerContainer) {
    const auto empty_chat = make_chat("Empty", 0);
    const auto chat = make_chat("Talk", 2);
    const auto folder = make_folder("Folder");
    const auto a = make_playlist("A");
    const auto b = make_playlist("B");

    auto answer = summary();
    ASSERT_EQ(answer["chats"].size(), 2u);
    for (const auto& entry : answer["chats"]) {
        // Picks the expected count by id, so the check does not depend on the order in which the
        // chats are listed.
        EXPECT_EQ(entry["message_count"], entry["id"] == chat ? 2 : 0);
        EXPECT_TRUE(entry["folder_id"].is_null());
    }

    for (const auto& [type, id] : {std::pair{"folder", folder}, {"chat", chat}, {"playlist", b}}) {
        EXPECT_EQ(
            call(http::verb::put, "/assets/pins/" + std::string(type) + "/" + std::to_string(id))
                .status,
            http::status::ok);
    }
    // Pinning again keeps the place; unpinning something not pinned is fine.
    call(http::verb::put, "/assets/pins/folder/" + std::to_string(folder));
    // Playlist A was never pinned, yet the request succeeds, so a client can repeat an unpin
    // without handling an error.
    EXPECT_EQ(call(http::verb::delete_, "/assets/pins/playlist/" + std::to_string(a)).status,
              http::status::ok);
    EXPECT_EQ(summary()["pins"], items({{"folder", folder}, {"chat", chat}, {"playlist", b}}));
    // An unknown id of a type that can be pinned is not found (404); a type that cannot be pinned
    // is an invalid request (422).
    EXPECT_EQ(call(http::verb::put, "/assets/pins/playlist/999").status, http::status::not_found);
    EXPECT_EQ(call(http::verb::put, "/assets/pins/sound/1").status,
              http::status::unprocessable_entity);

    // A null parentId stands for the top level. Five entries are sent and four are expected back,
    // because no chat has the id 9999.
    const json order = {{"parentId", nullptr},
                        {"items",
                         {{{"itemType", "playlist"}, {"itemId", b}},
                          {{"itemType", "chat"}, {"itemId", empty_chat}},
                          {{"itemType", "chat"}, {"itemId", 9999}},
                          {{"itemType", "folder"}, {"itemId", folder}},
                          {{"itemType", "playlist"}, {"itemId", a}}}}};
    EXPECT_EQ(call(http::verb::put, "/assets/sidebar-order", order).status, http::status::ok);
    // The missing chat is passed over.
    EXPECT_EQ(summary()["sidebar_order"],
              items({{"playlist", b}, {"chat", empty_chat}, {"folder", folder}, {"playlist", a}}));

    // A playlist moved into the folder leaves the top level's order.
    EXPECT_EQ(
        call(http::verb::patch, "/assets/playlists/" + std::to_string(b), {{"folderId", folder}})
            .status,
        http::status::ok);
    answer = summary();
    // The remaining three keep their places relative to each other once B is gone.
    EXPECT_EQ(answer["sidebar_order"],
              items({{"chat", empty_chat}, {"folder", folder}, {"playlist", a}}));
    EXPECT_EQ(answer["playlists"].at(1)["folder_id"], folder);

    // Each row has one thing wrong: an unknown parent, no items, a type that cannot be ordered, an
    // id of 0, and a bare number where an item object belongs. Only the unknown parent is a 404,
    // as that request is well formed.
    const std::pair<json, http::status> bad_orders[] = {
        {{{"parentId", 9999}, {"items", json::array()}}, http::status::not_found},
        {{{"parentId", nullptr}}, http::status::unprocessable_entity},
        {{{"items", {{{"itemType", "sound"}, {"itemId", 1}}}}}, http::status::unprocessable_entity},
        {{{"items", {{{"itemType", "chat"}, {"itemId", 0}}}}}, http::status::unprocessable_entity},
        {{{"items", {7}}}, http::status::unprocessable_entity},
    };
    for (const auto& [body, status] : bad_orders) {
        EXPECT_EQ(call(http::verb::put, "/assets/sidebar-order", body).status, status)
            << body.dump();
    }
}

// Fills a folder with a playlist and a chat, pins it and orders its contents, then deletes it. The
// contents must turn up at the top level, while the folder's pin and the order kept for it must be
// gone.
TEST_F(SidecarAssets, DeletingAFolderKeepsWhatItHeldAtTheTopLevel) {
    const auto folder = make_folder("Folder");
    const auto inner = make_playlist("Inner", folder);
    const auto chat = make_chat("Talk", 1);
    // One request moves the chat and renames it; the title is trimmed just as folder names are.
    EXPECT_EQ(call(http::verb::patch, "/assets/chats/" + std::to_string(chat),
                   {{"folderId", folder}, {"title", " Renamed "}})
                  .status,
              http::status::ok);
    auto answer = summary();
    EXPECT_EQ(answer["chats"].at(0)["folder_id"], folder);
    EXPECT_EQ(answer["chats"].at(0)["title"], "Renamed");
    call(http::verb::put, "/assets/pins/folder/" + std::to_string(folder));
    // With the folder as parentId this sets the order inside it, so the deletion has an order to
    // clear as well as a pin.
    call(http::verb::put, "/assets/sidebar-order",
         {{"parentId", folder},
          {"items",
           {{{"itemType", "chat"}, {"itemId", chat}},
            {{"itemType", "playlist"}, {"itemId", inner}}}}});

    const auto removed = call(http::verb::delete_, "/assets/folders/" + std::to_string(folder));
    EXPECT_EQ(removed.status, http::status::ok);
    EXPECT_TRUE(removed.body.is_object());
    answer = summary();
    EXPECT_TRUE(answer["folders"].empty());
    EXPECT_TRUE(answer["pins"].empty());
    EXPECT_TRUE(answer["sidebar_order"].empty());
    EXPECT_TRUE(answer["chats"].at(0)["folder_id"].is_null());
    EXPECT_TRUE(answer["playlists"].at(0)["folder_id"].is_null());

    // A second deletion is a 404, unlike unpinning, which succeeds even when there is nothing to
    // remove.
    EXPECT_EQ(call(http::verb::delete_, "/assets/folders/" + std::to_string(folder)).status,
              http::status::not_found);
    // The chat exists here, so the 404 is about the folder it should move to.
    EXPECT_EQ(call(http::verb::patch, "/assets/chats/" + std::to_string(chat), {{"folderId", 9999}})
                  .status,
              http::status::not_found);
    EXPECT_EQ(call(http::verb::delete_, "/assets/chats/" + std::to_string(chat)).status,
              http::status::ok);
    EXPECT_EQ(call(http::verb::delete_, "/assets/playlists/" + std::to_string(inner)).status,
              http::status::ok);
    answer = summary();
    EXPECT_TRUE(answer["chats"].empty());
    EXPECT_TRUE(answer["playlists"].empty());
    // In a path, 0 is simply an id that is not found (404), while an itemId of 0 in a sidebar
    // order makes the body invalid (422).
    EXPECT_EQ(call(http::verb::delete_, "/assets/chats/0").status, http::status::not_found);
}

// Checks a playlist through the search limited to it, repeating the same queries after sounds are
// added, after one is removed and after the playlist is deleted, so a stale result would show at
// each stage.
TEST_F(SidecarAssets, PlaylistSoundsFilterTheSearchAndFollowEveryChange) {
    const auto playlist = make_playlist("Doors");
    const auto base = "/assets/playlists/" + std::to_string(playlist) + "/audio";
    const auto slam = sound_id("Door Wood Slam");
    const auto creak = sound_id("Door Metal Creak");
    // The query is appended as it stands, so it has to be empty or begin with an ampersand.
    const auto search = [&](const std::string& query) {
        return lib().get_json("/sound-library/search?playlistId=" + std::to_string(playlist) +
                              query);
    };
    EXPECT_EQ(search("")["total"], 0);
    // A text search is asked before the playlist changes, so no earlier ranking may be reused.
    EXPECT_EQ(search("&q=door")["total"], 0);

    // Adding the same sound twice succeeds both times but must leave a single entry; the name list
    // below would otherwise hold the slam twice.
    EXPECT_EQ(call(http::verb::post, base, {{"assetId", slam}}).status, http::status::ok);
    EXPECT_EQ(call(http::verb::post, base, {{"assetId", slam}}).status, http::status::ok);
    EXPECT_EQ(call(http::verb::post, base, {{"assetId", creak}}).status, http::status::ok);
    const auto unknown = call(http::verb::post, base, {{"assetId", 987654}});
    EXPECT_EQ(unknown.status, http::status::not_found);
    // Both an unknown sound and an unknown playlist give 404; the message shows that the sound was
    // the one missing.
    EXPECT_EQ(unknown.body["error"]["message"], "Sound not found.");
    EXPECT_EQ(call(http::verb::post, "/assets/playlists/987654/audio", {{"assetId", slam}}).status,
              http::status::not_found);

    // The creak comes first although the slam was added first, so the result does not follow the
    // order of adding.
    EXPECT_EQ(sound_names(search("")),
              (std::vector<std::string>{"Door Metal Creak.wav", "Door Wood Slam.wav"}));
    EXPECT_EQ(search("&q=door")["total"], 2);
    EXPECT_EQ(search("&q=slam")["total"], 1);

    EXPECT_EQ(call(http::verb::delete_, base + "/" + std::to_string(slam)).status,
              http::status::ok);
    EXPECT_EQ(sound_names(search("&q=door")), std::vector<std::string>{"Door Metal Creak.wav"});

    // A deleted playlist's sounds go with it; the sounds themselves stay.
    call(http::verb::delete_, "/assets/playlists/" + std::to_string(playlist));
    // The search still answers for the id of a deleted playlist, with no hits and no error.
    EXPECT_EQ(search("")["total"], 0);
    // Three doors match in the whole library: the two used here and one that was never in the
    // playlist.
    EXPECT_EQ(lib().get_json("/sound-library/search?q=door")["total"], 3);
}

} // namespace
} // namespace quillarby::sidecar
