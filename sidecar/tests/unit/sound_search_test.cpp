/*
 * Exercises the sound library on small folders of generated sounds, through its HTTP routes for
 * searching, listing and waveforms and through direct calls to text matching, the counts table,
 * the ranking cache and packed id lists. Two suites build a library once and share it; tests that
 * change files or need special contents build their own. A common method is to reach one answer by
 * two routes, such as page by page against one whole page, or kept counts against counted rows,
 * and to require that they agree. Wherever files are written, indexing must be started and waited
 * for before the searches that expect them.
 */
#include "sound/database_edits.h"
#include "sound/index_store.h"
#include "sound/peaks.h"
#include "sound/sound_search.h"
#include "sound/text_index_lists.h"
#include "sound_library_fixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
using testing::encode;

// The tests of this suite add no sounds to the library they share, so the expected totals, six
// sounds in all, hold in whatever order the tests run. A test that needs another file should build
// its own fixture, or it would shift the counts asserted here.
class SidecarSoundSearch : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the folder is written and indexed a single
    // time and not for each test.
    static void SetUpTestSuite() { library_ = new testing::SoundLibraryFixture(); }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }

    static testing::SoundLibraryFixture& lib() { return *library_; }

    // The status check does not stop the test: on a refusal the failure is recorded with the query
    // and body, and the body is parsed all the same. Parameters go into the query as given, so
    // callers must encode values that hold spaces, slashes or JSON.
    static json search(const std::string& query) {
        const auto response = lib().get("/sound-library/search?" + query);
        EXPECT_EQ(response.result_int(), 200) << query << ": " << response.body();
        return json::parse(response.body());
    }

    // Keeps the order of the answer, which lets callers compare rankings and sorted lists
    // directly. It sees one page at most, so with a small page size the result is shorter than the
    // total.
    static std::vector<std::string> names(const json& answer) {
        std::vector<std::string> names;
        for (const auto& record : answer["records"]) {
            names.push_back(record["name"]);
        }
        return names;
    }

    // Ids are given out by the index, so tests look them up by name and do not write them down.
    // The search may also return other sounds that match the words, hence the exact comparison; a
    // name that is not found throws, which fails the test at once and keeps a made-up id out of
    // later requests.
    static std::int64_t id_of(const std::string& name) {
        const auto answer = search("q=" + encode(name));
        for (const auto& record : answer["records"]) {
            if (record["name"] == name) {
                return record["id"];
            }
        }
        throw std::runtime_error("no sound " + name);
    }

    static testing::SoundLibraryFixture* library_;
};

// A static data member needs this one definition outside the class. It stays null until the suite
// is set up.
testing::SoundLibraryFixture* SidecarSoundSearch::library_ = nullptr;

TEST_F(SidecarSoundSearch, FindsWordsByPrefixAndRanksNamesFirst) {
    // A word matches at the start of a word in the sound's texts, so "wood" also finds "Wooden Box
    // Drop.wav". A second word narrows the result: "door" alone has three hits, "door sla" leaves
    // one. Case, repeated spaces and punctuation make no difference, and a query with no words in
    // it, like "!!!", finds nothing where an empty query would list everything.
    const struct {
        std::string q;
        std::vector<std::string> expected; // in rank order
    } cases[] = {
        // A name match outranks a match in the description.
        {"door", {"Door Metal Creak.wav", "Door Wood Slam.wav", "Ambience Forest.wav"}},
        {"do", {"Door Metal Creak.wav", "Door Wood Slam.wav", "Ambience Forest.wav"}},
        {"wood", {"Door Wood Slam.wav", "Wooden Box Drop.wav"}},
        // Every word must match.
        {"door sla", {"Door Wood Slam.wav"}},
        {"DOOR   slam!", {"Door Wood Slam.wav"}},
        // Folder names are searched too.
        {"subfolder", {"Footsteps Gravel.wav"}},
        {"flac", {"Rain Heavy.flac"}},
        {"nothing-like-this", {}},
        {"!!!", {}},
    };
    for (const auto& c : cases) {
        const auto answer = search("q=" + encode(c.q));
        auto got = names(answer);
        auto expected = c.expected;
        // Equal-scoring names may come in either order; ranks are checked below.
        EXPECT_EQ(std::multiset(got.begin(), got.end()),
                  std::multiset(expected.begin(), expected.end()))
            << c.q;
        EXPECT_EQ(answer["total"], c.expected.size()) << c.q;
        // The query comes back exactly as typed, with its capitals, spaces and punctuation, and
        // not in the form used for matching.
        EXPECT_EQ(answer["query"], c.q);
        // Starts above 100 so that the first record passes the comparison below; from then on each
        // score is held against the one before it, which makes the check one of non-increasing
        // order.
        double previous = 101.0;
        for (const auto& record : answer["records"]) {
            // Whole-word hits score 50 and up. A word in half the sounds or more weighs next
            // to nothing in so small a library, so scores may sit at 50; their order still
            // follows the ranking.
            const double score = record["search_score"];
            EXPECT_GE(score, 50.0);
            EXPECT_LE(score, previous) << c.q;
            previous = score;
        }
    }
    // The comparison as multisets above ignores order, so this line pins the one place that is
    // certain: the sound that matches only by its description comes after both name matches.
    EXPECT_EQ(names(search("q=door")).back(), "Ambience Forest.wav");
}

// With no text there is nothing to score, so records carry no search score and come in name order.
// All six sounds fit on the default page, which is why there is no cursor for a next one.
TEST_F(SidecarSoundSearch, WithoutTextListsEverySoundByName) {
    const auto answer = search("");
    EXPECT_EQ(answer["total"], 6);
    EXPECT_EQ(names(answer),
              (std::vector<std::string>{"Ambience Forest.wav", "Door Metal Creak.wav",
                                        "Door Wood Slam.wav", "Footsteps Gravel.wav",
                                        "Rain Heavy.flac", "Wooden Box Drop.wav"}));
    EXPECT_FALSE(answer["records"][0].contains("search_score"));
    EXPECT_EQ(answer["smart"], false);
    EXPECT_EQ(answer["refining"], false);
    EXPECT_EQ(answer["next_cursor"], nullptr);
}

TEST_F(SidecarSoundSearch, AppliesColumnFilters) {
    // Conditions on different columns must all hold, while the values listed for one column are
    // alternatives. Bounds are inclusive: a minimum of 2.0 keeps the sound of exactly 2.0 seconds,
    // and a maximum of 1.0 keeps both that last exactly 1.0. Numbers may also arrive as text, so
    // "2" works like 2. An empty list of values lets no sound through and does not switch the
    // filter off; json::array() is needed to write it, since bare braces would not give an array.
    const struct {
        json filters;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"channels", {{"values", {2}}}}}, {"Door Metal Creak.wav", "Footsteps Gravel.wav"}},
        {{{"channels", {{"values", {"2"}}}}}, {"Door Metal Creak.wav", "Footsteps Gravel.wav"}},
        {{{"fileFormat", {{"values", {"FLAC"}}}}}, {"Rain Heavy.flac"}},
        {{{"bitDepth", {{"values", {24, 32}}}}}, {"Door Metal Creak.wav", "Footsteps Gravel.wav"}},
        {{{"duration", {{"min", 2.0}}}}, {"Door Metal Creak.wav", "Footsteps Gravel.wav"}},
        {{{"duration", {{"max", 1.0}}}},
         {"Ambience Forest.wav", "Door Wood Slam.wav", "Wooden Box Drop.wav"}},
        {{{"duration", {{"min", 1.0}, {"max", 1.5}}}, {"channels", {{"values", {1}}}}},
         {"Ambience Forest.wav", "Door Wood Slam.wav", "Rain Heavy.flac"}},
        {{{"description", {{"operator", "empty"}}}, {"channels", {{"values", {1}}}}},
         {"Door Wood Slam.wav", "Rain Heavy.flac", "Wooden Box Drop.wav"}},
        // Nothing is classified yet, so every sound is unclassified.
        {{{"ucsCatid", {{"operator", "empty"}}}, {"fileFormat", {{"values", {"FLAC"}}}}},
         {"Rain Heavy.flac"}},
        {{{"ucsSource", {{"values", {"local_clap", "hybrid_llm", "ai"}}}}}, {}},
        {{{"channels", {{"values", json::array()}}}}, {}},
    };
    for (const auto& c : cases) {
        // No text is sent, so the answer is in name order and can be compared exactly, without
        // allowing for equal scores.
        const auto answer = search("filters=" + encode(c.filters.dump()));
        EXPECT_EQ(names(answer), c.expected) << c.filters.dump();
        EXPECT_EQ(answer["total"], c.expected.size()) << c.filters.dump();
    }
    // Text and filters together.
    EXPECT_EQ(
        names(search("q=door&filters=" + encode(json{{"channels", {{"values", {1}}}}}.dump()))),
        (std::vector<std::string>{"Door Wood Slam.wav", "Ambience Forest.wav"}));
}

// Scopes that match nothing give an empty answer with status 200, not an error. Repeated
// databaseIds are joined, so the unknown 0 next to the real id still gives all six sounds. A
// folder prefix also covers the folders below it: the root itself gives six, its Subfolder one.
TEST_F(SidecarSoundSearch, ScopesByDatabaseAndFolder) {
    const auto id = lib().library().databases().at(0).row.id;
    EXPECT_EQ(search("databaseIds=" + std::to_string(id))["total"], 6);
    EXPECT_EQ(search("databaseIds=0")["total"], 0);
    EXPECT_EQ(search("databaseIds=0&databaseIds=" + std::to_string(id))["total"], 6);
    EXPECT_EQ(search("databaseId=" + std::to_string(id + 1))["total"], 0);
    EXPECT_EQ(search("playlistId=3")["total"], 0);
    EXPECT_EQ(names(search("folderPrefix=" + encode(lib().root_text() + "/Subfolder"))),
              std::vector<std::string>{"Footsteps Gravel.wav"});
    EXPECT_EQ(search("folderPrefix=" + encode(lib().root_text()))["total"], 6);
    EXPECT_EQ(search("folderPrefix=" + encode("/elsewhere"))["total"], 0);
}

TEST_F(SidecarSoundSearch, SortsByAColumnInEitherDirection) {
    // Compares durations and not names because two sounds last 1.0 seconds; their order between
    // themselves is then left open here.
    const auto durations = [](const json& answer) {
        std::vector<double> values;
        for (const auto& record : answer["records"]) {
            values.push_back(record["duration"]);
        }
        return values;
    };
    EXPECT_EQ(durations(search("sortBy=duration&sortDir=desc")),
              (std::vector<double>{3.0, 2.0, 1.5, 1.0, 1.0, 0.5}));
    // Without sortDir the order is ascending.
    EXPECT_EQ(durations(search("sortBy=duration")),
              (std::vector<double>{0.5, 1.0, 1.0, 1.5, 2.0, 3.0}));
    EXPECT_EQ(names(search("sortBy=name&sortDir=desc")).front(), "Wooden Box Drop.wav");
    // Sorting by score with text: the best match last when ascending.
    EXPECT_EQ(names(search("q=door&sortBy=score&sortDir=asc")).front(), "Ambience Forest.wav");
    EXPECT_EQ(names(search("q=door&sortBy=score&sortDir=desc")).back(), "Ambience Forest.wav");
}

// The seed alone must decide the order, otherwise a client that pages through a shuffled list
// would see sounds twice or miss some.
TEST_F(SidecarSoundSearch, ShufflesTheSameWayForTheSameSeed) {
    const auto first = names(search("shuffleSeed=12345"));
    EXPECT_EQ(first, names(search("shuffleSeed=12345")));
    EXPECT_EQ(std::multiset(first.begin(), first.end()).size(), 6u);
    bool any_other = false;
    // Six sounds have 720 orders, so one other seed could give the same order by chance. It is
    // enough that any of the seeds 1 to 19 differs, and the loop stops at the first that does.
    for (int seed = 1; seed < 20 && !any_other; ++seed) {
        any_other = names(search("shuffleSeed=" + std::to_string(seed))) != first;
    }
    EXPECT_TRUE(any_other);
}

// Follows the cursors from the first page to the last and requires the same list as one unpaged
// search: nothing repeated, nothing left out, and the total unchanged on every page.
TEST_F(SidecarSoundSearch, PagesWithCursorsToTheEnd) {
    // The page sizes make each list span several pages: six sounds by two give three pages, three
    // door hits by one give three, and six by four give a full page and a short one. Sorted by
    // falling duration the pages are 3.0, 2.0 then 1.5, 1.0 then 1.0, 0.5, so the two equal
    // durations fall on either side of a page break, where a cursor holding only the duration
    // would lose its place.
    const std::pair<std::string, int> cases[] = {
        {"", 2}, {"sortBy=duration&sortDir=desc", 2}, {"q=door", 1}, {"shuffleSeed=9", 4}};
    for (const auto& [params, size] : cases) {
        const auto everything = names(search(params));
        const std::string base = params + "&pageSize=" + std::to_string(size);
        std::vector<std::string> paged;
        json page = search(base);
        const auto total = page["total"].get<std::size_t>();
        int pages = 1;
        while (true) {
            for (const auto& name : names(page)) {
                paged.push_back(name);
            }
            if (page["next_cursor"].is_null()) {
                break;
            }
            // The cursor goes back exactly as received, together with the same parameters, since a
            // cursor belongs to the search that gave it.
            page = search(base + "&cursor=" + encode(page["next_cursor"].get<std::string>()));
            EXPECT_EQ(page["total"], total);
            // Ends the test if the cursors never run out; without it a cursor that points back to
            // its own page would loop for ever.
            ASSERT_LT(++pages, 20) << base;
        }
        EXPECT_EQ(paged, everything) << base;
        EXPECT_EQ(paged.size(), total) << base;
    }
}

TEST_F(SidecarSoundSearch, RefusesMalformedFiltersCursorsAndParameters) {
    // Each entry pairs a query with the parameter the error must name. The filter cases cover text
    // that is not JSON, JSON that is not an object, unknown or unfilterable columns, values that
    // are no list or have the wrong type, a range on a text column, an unknown operator, a
    // condition that says nothing, and one that gives both values and an operator. The 600
    // brackets check that deep nesting is refused with an ordinary error.
    const std::string bad_cases[][2] = {
        {"filters=" + encode("not json"), "filters"},
        {"filters=" + encode("[]"), "filters"},
        {"filters=" + encode(R"({"nope":{"values":[1]}})"), "filters"},
        {"filters=" + encode(R"({"channels":{"values":"2"}})"), "filters"},
        {"filters=" + encode(R"({"channels":{"values":["two"]}})"), "filters"},
        {"filters=" + encode(R"({"name":{"min":1}})"), "filters"},
        {"filters=" + encode(R"({"channels":{"operator":"full"}})"), "filters"},
        {"filters=" + encode(R"({"channels":{}})"), "filters"},
        {"filters=" + encode(R"({"channels":{"values":[1],"operator":"empty"}})"), "filters"},
        {"filters=" + encode(R"({"channels":{"values":[null]}})"), "filters"},
        {"filters=" + encode(R"({"thumbnail":{"operator":"empty"}})"), "filters"},
        {"filters=" + encode(std::string(300, '[') + std::string(300, ']')), "filters"},
        {"cursor=garbage", "cursor"},
        {"cursor=" + encode("0000000000000000.2"), "cursor"},
        {"cursor=" + encode("abc.-5"), "cursor"},
        {"pageSize=0", "pageSize"},
        {"pageSize=5000", "pageSize"},
        {"pageSize=ten", "pageSize"},
        {"sortBy=thumbnail", "sortBy"},
        {"sortBy=colour", "sortBy"},
        {"sortBy=name&sortDir=up", "sortDir"},
        {"databaseIds=x", "databaseIds"},
        {"smart=yes", "smart"},
        {"shuffleSeed=1.5", "shuffleSeed"},
    };
    for (const auto& [query, where] : bad_cases) {
        const auto response = lib().get("/sound-library/search?" + query);
        // A fatal check, because the body has the expected shape only when the request was
        // refused.
        ASSERT_EQ(response.result_int(), 422) << query;
        const auto body = json::parse(response.body());
        ASSERT_TRUE(body["detail"].is_array()) << query;
        // The location is a two-element array, such as ["query", "filters"], so a client can tell
        // which parameter to mark.
        EXPECT_EQ(body["detail"][0]["loc"], (json{"query", where})) << query;
        EXPECT_TRUE(body["detail"][0]["msg"].is_string()) << query;
    }
    // A cursor of one search does not page another.
    const auto cursor = search("pageSize=2")["next_cursor"].get<std::string>();
    EXPECT_EQ(
        lib().get("/sound-library/search?pageSize=2&q=door&cursor=" + encode(cursor)).result_int(),
        422);
}

// The simulated refinement advances by one step with each request for the same query, so the
// requests here must run in this order, and no other test of the suite may ask this query first.
TEST_F(SidecarSoundSearch, SimulatesSmartSearchRefinement) {
    // Each new smart search refines for a few answers, then gives its final ranking, which
    // also takes sounds that match only some of the words.
    const std::string query = "q=" + encode("door gravel") + "&smart=true&semantic=true";
    // The steps still pending in each of the three interim answers. The last list is empty while
    // the answer still says it is refining, so a client must go by the refining flag and not by
    // the list.
    const std::vector<std::vector<std::string>> pending = {
        {"query_expansion", "semantic_model"}, {"semantic_model"}, {}};
    for (const auto& steps : pending) {
        const auto answer = search(query);
        EXPECT_EQ(answer["smart"], true);
        EXPECT_EQ(answer["refining"], true);
        EXPECT_EQ(answer["workflow_pending"], json(steps));
        EXPECT_EQ(answer["next_cursor"], nullptr);
        EXPECT_TRUE(names(answer).empty());
    }
    const auto final_answer = search(query);
    EXPECT_EQ(final_answer["refining"], false);
    EXPECT_EQ(final_answer["smart"], true);
    // Three sounds match "door", and "Footsteps Gravel.wav" matches "gravel" alone, which makes
    // four. A plain search would require both words in one sound.
    EXPECT_EQ(final_answer["total"], 4);
    EXPECT_TRUE(final_answer["records"][0].contains("smart_search_score"));
    // Asked once more, the finished search stays finished and does not start its refinement again.
    EXPECT_EQ(search(query)["refining"], false);

    // Too short for smart search: answered at once as a plain search, marked unavailable.
    const auto short_answer = search("q=do&smart=true&semantic=true");
    EXPECT_EQ(short_answer["smart"], false);
    EXPECT_EQ(short_answer["refining"], false);
    EXPECT_EQ(short_answer["total"], 3);
    EXPECT_FALSE(short_answer["warning"].get<std::string>().empty());
}

// An id that is a number but belongs to no sound gives 404, even when negative. An id that is no
// number cannot be read at all and gives 422.
TEST_F(SidecarSoundSearch, AnswersAssetsAndUnknownIds) {
    const auto id = id_of("Door Metal Creak.wav");
    const auto answer = lib().get_json("/sound-library/assets/" + std::to_string(id));
    const auto& asset = answer["asset"];
    EXPECT_EQ(asset["id"], id);
    EXPECT_EQ(asset["name"], "Door Metal Creak.wav");
    EXPECT_EQ(asset["path"], lib().root_text() + "/Door Metal Creak.wav");
    EXPECT_EQ(asset["channels"], 2);
    EXPECT_EQ(asset["sample_rate"], 8000);
    EXPECT_EQ(asset["bit_depth"], 24);
    EXPECT_EQ(asset["extension"], "wav");
    EXPECT_DOUBLE_EQ(asset["duration"].get<double>(), 2.0);
    // Two seconds at 8000 samples a second are 16000 samples for each of 2 channels, 3 bytes each
    // at 24 bits: 96000 bytes of sound. The file is larger than that because of its header.
    EXPECT_GT(asset["size"].get<std::int64_t>(), 16000 * 2 * 3);
    EXPECT_EQ(asset["database_id"], lib().library().databases().at(0).row.id);
    // Channels are numbered from 0, so index 1 is the right channel of a stereo sound.
    EXPECT_EQ(asset["metadata"]["audio_layout"]["channels"][1],
              (json{{"index", 1}, {"label", "R"}, {"role", "right"}}));
    EXPECT_EQ(asset["table_metadata"]["fileFormat"], "WAV");
    EXPECT_EQ(answer["metadataEdits"]["save_in_wave"], false);

    for (const std::string path :
         {"/sound-library/assets/999999", "/sound-library/assets/999999/waveform",
          "/sound-library/assets/-1"}) {
        const auto response = lib().get(path);
        EXPECT_EQ(response.result_int(), 404) << path;
        EXPECT_EQ(json::parse(response.body())["error"]["code"], "not_found") << path;
    }
    EXPECT_EQ(lib().get("/sound-library/assets/abc").result_int(), 422);
}

// The body is bare numbers with no framing of its own, so a client can read it only with the
// channel and point counts in the headers. Headers and body length are therefore checked against
// each other.
TEST_F(SidecarSoundSearch, ServesWaveformPeaksWithTheirHeaders) {
    const auto stereo = id_of("Door Metal Creak.wav");
    // The requested count is an upper limit. Without one the answer has 1200 points, 100 gives
    // 100, and 20000, the highest value accepted, still gives the 1200 that are stored.
    const struct {
        std::string query;
        int channels;
        int points;
    } cases[] = {
        {"", 2, 1200},
        {"?maxPoints=100&priority=background", 2, 100},
        // A two-second sound has 1200 stored points; more are not made up.
        {"?maxPoints=20000&priority=foreground", 2, 1200},
        {"?maxPoints=1", 2, 1},
    };
    for (const auto& c : cases) {
        const auto response =
            lib().get("/sound-library/assets/" + std::to_string(stereo) + "/waveform" + c.query);
        ASSERT_EQ(response.result_int(), 200) << c.query;
        EXPECT_EQ(response["X-Waveform-Format"], "float32-le-peaks-v2");
        EXPECT_EQ(response["X-Waveform-Channels"], std::to_string(c.channels));
        EXPECT_EQ(response["X-Waveform-Points"], std::to_string(c.points));
        EXPECT_EQ(response["X-Waveform-Duration"], "2.0");
        EXPECT_EQ(response[http::field::content_type], "application/octet-stream");
        // The time taken differs from run to run, so only the presence of the entry is checked.
        EXPECT_NE(response["Server-Timing"].find("total;dur="), std::string::npos);
        // Each point is one 4-byte float per channel: 2 channels of 1200 points make 9600 bytes.
        // The check is fatal, as the values mean nothing if the length is wrong.
        ASSERT_EQ(response.body().size(), static_cast<std::size_t>(c.channels * c.points * 4));
        // The sound alternates ±0.25 on both channels.
        for (const float value : unpack_float32_le(response.body())) {
            ASSERT_NEAR(value, 0.25, 1e-3);
        }
    }
    // The range ends at 20000, so 20001 is refused and not cut down to the limit, and a priority
    // outside the known names is refused as well.
    for (const std::string query :
         {"?maxPoints=0", "?maxPoints=20001", "?maxPoints=x", "?priority=urgent"}) {
        EXPECT_EQ(lib()
                      .get("/sound-library/assets/" + std::to_string(stereo) + "/waveform" + query)
                      .result_int(),
                  422)
            << query;
    }
}

// The file that could not be read is reported as skipped with its path and is left out of the
// asset count, so the folder holds seven files while six count as sounds.
TEST_F(SidecarSoundSearch, ListsDatabasesSourcesFacetsAndImports) {
    const auto databases = lib().get_json("/sound-library/databases")["databases"];
    ASSERT_EQ(databases.size(), 1u);
    const auto& database = databases[0];
    EXPECT_EQ(database["name"], "library");
    EXPECT_EQ(database["asset_count"], 6);
    EXPECT_EQ(database["import_state"], "available");
    EXPECT_EQ(database["available_for_use"], true);
    EXPECT_EQ(database["active_import_job_ids"], json::array());
    EXPECT_EQ(database["index"]["state"], "idle");
    EXPECT_EQ(database["index"]["skipped"], 1);
    EXPECT_EQ(database["index"]["skipped_files"][0]["path"], lib().root_text() + "/broken.wav");

    const auto id = database["id"].get<std::int64_t>();
    // Braces around a single string make a JSON array with one element here, not a plain string.
    EXPECT_EQ(lib().get_json("/sound-library/sources")["roots"], json{lib().root_text()});
    EXPECT_EQ(lib().get_json("/sound-library/sources?databaseId=" + std::to_string(id))["roots"],
              json{lib().root_text()});
    // Asking for the sources of an unknown database is an error, unlike a search scoped to one,
    // which just finds nothing.
    EXPECT_EQ(lib().get("/sound-library/sources?databaseId=" + std::to_string(id + 5)).result_int(),
              404);

    // The more frequent value comes first: WAV with 5 stands before FLAC with 1, although FLAC is
    // first in the alphabet.
    const auto formats = lib().get_json("/sound-library/facets?field=fileFormat");
    EXPECT_EQ(formats["values"],
              (json{{{"value", "WAV"}, {"count", 5}}, {{"value", "FLAC"}, {"count", 1}}}));
    // Facets count within the same scope and filters as a search. Four sounds are mono, but one of
    // them is the FLAC file, so among the WAV files there are three mono and two stereo.
    const auto channels =
        lib().get_json("/sound-library/facets?field=channels&databaseIds=" + std::to_string(id) +
                       "&filters=" + encode(json{{"fileFormat", {{"values", {"WAV"}}}}}.dump()));
    EXPECT_EQ(channels["values"],
              (json{{{"value", 1}, {"count", 3}}, {{"value", 2}, {"count", 2}}}));
    EXPECT_EQ(lib().get_json("/sound-library/facets?field=ucsCategory&databaseIds=0")["values"],
              json::array());
    EXPECT_EQ(lib().get("/sound-library/facets").result_int(), 422);
    EXPECT_EQ(lib().get("/sound-library/facets?field=colour").result_int(), 422);
    EXPECT_EQ(lib().get("/sound-library/facets?field=name&limit=0").result_int(), 422);

    EXPECT_EQ(lib().get_json("/sound-library/imports"),
              (json{{"enabled", false}, {"revision", 0}, {"jobs", json::array()}}));
}

// Every word is quoted so that user text cannot act as query syntax: a typed OR becomes the word
// "OR", and brackets and stars disappear. The star added after each quoted word makes it match as
// a prefix. With the second argument true the words are joined by OR, so one match is enough;
// otherwise all are required.
TEST(SidecarSoundMatch, BuildsPrefixExpressionsFromWords) {
    EXPECT_EQ(text_match("door slam", false).words, "\"door\"* \"slam\"*");
    EXPECT_EQ(text_match("door slam", true).words, "\"door\"* OR \"slam\"*");
    EXPECT_EQ(text_match(" \"door\" OR (x*) ", false).words, "\"door\"* \"OR\"* \"x\"*");
    // The underscore separates words like a space does, while the accented letter stays inside its
    // word. The terms hold the same words without quotes or stars.
    EXPECT_EQ(text_match("fenêtre_02", false).words, "\"fenêtre\"* \"02\"*");
    EXPECT_EQ(text_match("fenêtre_02", false).terms, (std::vector<std::string>{"fenêtre", "02"}));
    EXPECT_TRUE(text_match("--", false).empty());
}

/// Names with words inside them, as game and system sound folders have them.
class SidecarSoundNameParts : public ::testing::Test {
protected:
    // The nine files go into a Parts folder beside the fixture's own sounds and are indexed in a
    // second run. The tests limit their searches to that folder, so the other sounds do not enter
    // the expected counts.
    static void SetUpTestSuite() {
        library_ = new testing::SoundLibraryFixture();
        for (const char* name :
             {"bigjump.wav", "Jump Short.wav", "jumping jack.wav", "shotgunfire.wav", "minigun.wav",
              "Gun Cock.wav", "Gunshot 02.wav", "Über Ölfass.wav", "ölfassbrand 2.wav"}) {
            testing::write_sound(library_->root() / "Parts" / name, {1, 8000, 800});
        }
        library_->library().start_indexing();
        // Searches made before indexing has finished could miss some of the new files, so the
        // set-up must not return earlier.
        library_->library().wait_until_indexed();
    }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }
    static json search(const std::string& query) {
        const auto response = library_->get("/sound-library/search?" + query);
        EXPECT_EQ(response.result_int(), 200) << query << ": " << response.body();
        return json::parse(response.body());
    }
    static testing::SoundLibraryFixture* library_;
};

testing::SoundLibraryFixture* SidecarSoundNameParts::library_ = nullptr;

TEST_F(SidecarSoundNameParts, FindsWordsInsideNamesAfterWholeWordHits) {
    // A hit that starts a word always ranks above one found inside a word. For "fire gun" both
    // words lie inside "shotgunfire", so that is a part hit; "gun 02" needs no part match because
    // both begin words. For "un" nothing is found, though every "gun" contains it, since two
    // letters are not looked for inside names. The "ölfass" case shows that capitals of accented
    // letters are folded too.
    const struct {
        std::string q;
        std::set<std::string> words;    // whole-word hits, in any order among themselves
        std::vector<std::string> parts; // then the hits inside names, in this order
    } cases[] = {
        {"jump", {"Jump Short.wav", "jumping jack.wav"}, {"bigjump.wav"}},
        // A shorter name that holds the word ranks first among the part hits.
        {"gun", {"Gun Cock.wav", "Gunshot 02.wav"}, {"minigun.wav", "shotgunfire.wav"}},
        {"GUN", {"Gun Cock.wav", "Gunshot 02.wav"}, {"minigun.wav", "shotgunfire.wav"}},
        // Every word must match, as a word or inside the name.
        {"fire gun", {}, {"shotgunfire.wav"}},
        {"big jump", {}, {"bigjump.wav"}},
        {"gun 02", {"Gunshot 02.wav"}, {}},
        // Words of fewer than 3 characters are matched as word starts only.
        {"ju", {"Jump Short.wav", "jumping jack.wav"}, {}},
        {"un", {}, {}},
        {"ölfass", {"Über Ölfass.wav", "ölfassbrand 2.wav"}, {}},
        {"fass", {}, {"Über Ölfass.wav", "ölfassbrand 2.wav"}},
    };
    for (const auto& c : cases) {
        const auto answer = search("q=" + encode(c.q) +
                                   "&folderPrefix=" + encode(library_->root_text() + "/Parts/"));
        const auto& records = answer["records"];
        // Fatal, because the loop below indexes the parts list by position and would run past its
        // end if there were more records than expected.
        ASSERT_EQ(records.size(), c.words.size() + c.parts.size()) << c.q << answer.dump();
        EXPECT_EQ(answer["total"], records.size()) << c.q;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string name = records[i]["name"];
            const double score = records[i]["search_score"];
            // The first positions must be filled by whole-word hits and the rest by part hits. For
            // "gun" there are two of the first kind, so record 2 is compared with parts[0],
            // "minigun.wav", and record 3 with parts[1].
            if (i < c.words.size()) {
                EXPECT_TRUE(c.words.contains(name)) << c.q << ": " << name << " at " << i;
                EXPECT_GE(score, 50.0) << c.q << ": " << name;
            } else {
                EXPECT_EQ(name, c.parts[i - c.words.size()]) << c.q;
                EXPECT_LT(score, 50.0) << c.q << ": " << name;
                EXPECT_GT(score, 0.0) << c.q << ": " << name;
            }
        }
    }
}

TEST_F(SidecarSoundNameParts, PartHitsFollowTheScoreOrderFiltersAndPages) {
    const std::string scope =
        "&folderPrefix=" + encode(library_->root_text() + "/Parts/") + "&pageSize=1";
    // Page by page, the same order as in one page.
    std::vector<std::string> paged;
    std::string cursor;
    // Four hits need four requests. The limit of six leaves room to notice extra pages without the
    // risk of looping for ever, and the size check after the loop catches both too few and too
    // many.
    for (int page = 0; page < 6; ++page) {
        const auto answer = search("q=gun" + scope + cursor);
        // The total counts whole-word and part hits together from the first page on, although each
        // page holds one record.
        ASSERT_EQ(answer["total"], 4);
        paged.push_back(answer["records"][0]["name"]);
        if (answer["next_cursor"].is_null()) {
            break;
        }
        cursor = "&cursor=" + encode(answer["next_cursor"].get<std::string>());
    }
    ASSERT_EQ(paged.size(), 4u);
    // The first two are whole-word hits whose order between themselves is not fixed, so the
    // comparison starts after them.
    EXPECT_EQ(std::vector(paged.begin() + 2, paged.end()),
              (std::vector<std::string>{"minigun.wav", "shotgunfire.wav"}));
    // Lowest score first: the part hits lead.
    const auto ascending = search("q=gun&sortBy=score&sortDir=asc" + scope);
    EXPECT_EQ(ascending["records"][0]["name"], "shotgunfire.wav");
    // A score filter tells the two kinds of hit apart.
    const auto whole = search("q=gun&filters=" + encode(R"({"score":{"min":50}})") + scope);
    EXPECT_EQ(whole["total"], 2);
    const auto inside = search("q=gun&filters=" + encode(R"({"score":{"max":49.9}})") + scope);
    EXPECT_EQ(inside["total"], 2);
}

TEST_F(SidecarSoundNameParts, TextHitsInAColumnOrderPageAsOneSortedList) {
    // A page of one is cut by walking the column's index, a page of all by sorting the hits;
    // both give the order of the column, ties by id in the same direction, and the full total.
    const std::string scope = "&folderPrefix=" + encode(library_->root_text() + "/Parts/");
    // The files of this folder were written with the same settings, so the duration and channels
    // cases are ties throughout, and their order is decided by id alone: falling in the first,
    // rising in the second.
    const struct {
        std::string q;
        std::string column; // record key
        std::string sort;   // sortBy
        bool descending;
        std::set<std::string> inside; // hits inside names (score below 50)
    } cases[] = {
        {"gun", "name", "name", false, {"minigun.wav", "shotgunfire.wav"}},
        {"gun", "name", "name", true, {"minigun.wav", "shotgunfire.wav"}},
        {"gun", "duration", "duration", true, {"minigun.wav", "shotgunfire.wav"}},
        {"jump", "path", "path", false, {"bigjump.wav"}},
        {"gun fire", "name", "name", true, {"shotgunfire.wav"}},
        {"ölfass", "channels", "channels", false, {}},
    };
    // Text columns are ordered without regard to ASCII case, so the expected order is built from
    // lowered text; numbers are compared as they are. The conversion takes unsigned char because
    // std::tolower is undefined for negative values, which the bytes of "ö" can be where char is
    // signed.
    const auto key_of = [](const json& value) {
        if (!value.is_string()) {
            return value;
        }
        std::string lower = value.get<std::string>();
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return json(lower);
    };
    for (const auto& c : cases) {
        const std::string base = "q=" + encode(c.q) + scope + "&sortBy=" + c.sort +
                                 "&sortDir=" + (c.descending ? "desc" : "asc");
        const auto all = search(base + "&pageSize=100");
        const auto records = all["records"].get<std::vector<json>>();
        ASSERT_FALSE(records.empty()) << base;
        EXPECT_EQ(all["total"], records.size()) << base;
        auto expected = records;
        // Ids are unique, so this gives one definite order even though std::sort does not keep
        // equal elements in place.
        std::sort(expected.begin(), expected.end(), [&](const json& a, const json& b) {
            const auto ka = key_of(a[c.column]);
            const auto kb = key_of(b[c.column]);
            if (ka != kb) {
                return c.descending ? kb < ka : ka < kb;
            }
            return c.descending ? b["id"] < a["id"] : a["id"] < b["id"];
        });
        EXPECT_EQ(records, expected) << base;
        std::vector<json> paged;
        std::string cursor;
        // Allows one request more than there are records, so a cursor that goes on past the last
        // record adds to the list and fails the comparison below.
        for (std::size_t page = 0; page <= records.size(); ++page) {
            const auto answer = search(base + "&pageSize=1" + cursor);
            EXPECT_EQ(answer["total"], records.size()) << base;
            for (const auto& record : answer["records"]) {
                paged.push_back(record);
            }
            if (answer["next_cursor"].is_null()) {
                break;
            }
            cursor = "&cursor=" + encode(answer["next_cursor"].get<std::string>());
        }
        EXPECT_EQ(paged, records) << base;
        for (const auto& record : records) {
            const std::string name = record["name"];
            // Checks both directions at once: the listed names must score below 50 and all others
            // must not. Sorting by a column changes the order but leaves the scores as they are.
            EXPECT_EQ(record["search_score"].get<double>() < 50.0, c.inside.contains(name))
                << base << ": " << name;
        }
    }
}

TEST(SidecarSoundFirstPages, ASmallPageAgreesWithTheWholeRanking) {
    // A small first page is cut from the start of the first group (the rest of the hits are
    // only counted); paged on to the end it must give the order and total of one whole page.
    // Hits inside names of long words are found from both ends of the word, then checked.
    testing::SoundLibraryFixture library;
    // The names are chosen to tell near matches apart. "Cream Leak" contains "crea" and "eak", the
    // beginning and the end of "creak", but never the whole word, so it must not be found.
    // "Backdoor Door" holds "door" both inside a word and as a word, and must be counted once, as
    // a whole-word hit.
    std::vector<std::string> names = {"Trapdoor.wav",   "Outdoor Creak.wav", "Backdoor Door.wav",
                                      "Cream Leak.wav", "Screaky Hinge.wav", "Creaking Doors.wav"};
    for (int i = 1; i <= 7; ++i) {
        names.push_back("Door Creak 0" + std::to_string(i) + ".wav");
    }
    for (const auto& name : names) {
        testing::write_sound(library.root() / "Set" / name, {1, 8000, 800});
    }
    library.library().start_indexing();
    library.library().wait_until_indexed();
    const auto search = [&](const std::string& query) {
        const auto response = library.get("/sound-library/search?" + query);
        EXPECT_EQ(response.result_int(), 200) << query << ": " << response.body();
        return json::parse(response.body());
    };
    const std::string set = "&folderPrefix=" + encode(library.root_text() + "/Set/");
    // For "door" there are the seven numbered names, "Backdoor Door" and "Creaking Doors" as word
    // hits, plus two names with it inside: 11. For "creak" nine word hits and "Screaky Hinge" give
    // 10. For both words eight names have each as a word start; "Outdoor Creak" has "door" only
    // inside a word, which puts it last as the ninth. The channel filter changes nothing, as every
    // sound of the set is mono.
    const struct {
        std::string query;
        std::int64_t total;            // -1: the library's other sounds count too
        std::vector<std::string> last; // the hits inside names, last in the order
    } cases[] = {
        {"q=door" + set, 11, {"Trapdoor.wav", "Outdoor Creak.wav"}},
        {"q=creak" + set, 10, {"Screaky Hinge.wav"}},
        {"q=door%20creak" + set, 9, {"Outdoor Creak.wav"}},
        {"q=door" + set + "&filters=" + encode(R"({"channels":{"values":[1]}})"),
         11,
         {"Trapdoor.wav", "Outdoor Creak.wav"}},
        {"q=door", -1, {"Trapdoor.wav", "Outdoor Creak.wav"}},
    };
    for (const auto& c : cases) {
        const auto whole = search(c.query + "&pageSize=100");
        // Without the folder limit the total is taken from the whole page, and what remains to be
        // tested is that every small page reports the same one.
        const std::int64_t total = c.total < 0 ? whole["total"].get<std::int64_t>() : c.total;
        ASSERT_EQ(whole["total"], total) << c.query << whole.dump();
        std::vector<std::string> order;
        for (const auto& record : whole["records"]) {
            order.push_back(record["name"]);
        }
        // Guards the iterator arithmetic below, which would step before the beginning if there
        // were fewer records than expected last ones.
        ASSERT_GE(order.size(), c.last.size()) << c.query;
        EXPECT_EQ(
            std::vector(order.end() - static_cast<std::ptrdiff_t>(c.last.size()), order.end()),
            c.last)
            << c.query;
        EXPECT_EQ(std::count(order.begin(), order.end(), "Cream Leak.wav"), 0) << c.query;

        std::vector<std::string> paged;
        std::string cursor;
        for (std::size_t page = 0; page <= order.size(); ++page) {
            const auto answer = search(c.query + "&pageSize=1" + cursor);
            EXPECT_EQ(answer["total"], total) << c.query << " page " << page;
            ASSERT_EQ(answer["records"].size(), 1u) << c.query << answer.dump();
            paged.push_back(answer["records"][0]["name"]);
            // With one record to a page, the page number is also the position in the whole
            // ranking, so scores can be compared one to one.
            EXPECT_EQ(answer["records"][0]["search_score"], whole["records"][page]["search_score"])
                << c.query << " page " << page;
            if (answer["next_cursor"].is_null()) {
                break;
            }
            cursor = "&cursor=" + encode(answer["next_cursor"].get<std::string>());
        }
        EXPECT_EQ(paged, order) << c.query;
    }
}

} // namespace
} // namespace quillarby::sidecar

namespace quillarby::sidecar {
namespace {

// Builds an index under an earlier set of migrations, closes it, and opens the same file with all
// of them. The second library never calls start_indexing, so what the searches find must come from
// the rows already stored.
TEST(SidecarSoundNamePartsIndex, AnExistingIndexGetsItsNamePartsAndWordStartsAtStart) {
    testing::TempDir dir;
    const auto root = dir.path() / "library";
    testing::write_sound(root / "bigjump.wav", {1, 8000, 800});
    testing::write_sound(root / "Door Creaking.wav", {1, 8000, 800});
    testing::write_sound(root / "Doors" / "Gate.wav", {1, 8000, 800});
    const auto file = dir.path() / "sidecar.sqlite3";
    auto earlier = all_migrations();
    // An index from before the name parts: their migration and the later ones not yet applied.
    std::erase_if(earlier, [](const Migration& m) {
        return m.id.starts_with("sound-") && m.id >= "sound-0004";
    });
    {
        // The block closes the store before the file is opened again below. The library is
        // declared after the store it uses, so it is destroyed first.
        Store store(file, earlier);
        std::vector<std::string> notices;
        SoundLibrary library(store, {root}, notices);
        library.start_indexing();
        library.wait_until_indexed();
    }
    // Opening the file with the full list applies the migrations that the first store did not
    // have.
    Store store(file, all_migrations());
    std::vector<std::string> notices;
    auto library = std::make_shared<SoundLibrary>(store, std::vector{root}, notices);
    Router router;
    register_sound_library_routes(router, library);
    const Dispatcher dispatcher(testing::kLibraryToken, router);
    // Sends requests straight to the dispatcher with the bearer token it expects, so no server is
    // needed. The total can be compared with the size of a set because the three names in this
    // library are all different.
    const auto names = [&](const std::string& query) {
        HttpRequest request{http::verb::get, "/sound-library/search?q=" + query, 11};
        request.set(http::field::authorization, std::string("Bearer ") + testing::kLibraryToken);
        request.prepare_payload();
        const auto answer = json::parse(dispatcher.handle(request).body());
        std::set<std::string> found;
        for (const auto& record : answer["records"]) {
            found.insert(record["name"]);
        }
        EXPECT_EQ(answer["total"], found.size()) << query;
        return found;
    };
    EXPECT_EQ(names("jump"), std::set<std::string>{"bigjump.wav"});
    // The word index made again holds every word start, of any length, and the folders.
    EXPECT_EQ(names("creak"), std::set<std::string>{"Door Creaking.wav"});
    EXPECT_EQ(names("creaking"), std::set<std::string>{"Door Creaking.wav"});
    // "Gate.wav" is found through its folder "Doors", so folder names must be part of the rebuilt
    // index as well.
    EXPECT_EQ(names("door"), (std::set<std::string>{"Door Creaking.wav", "Gate.wav"}));
    EXPECT_EQ(names("d"), (std::set<std::string>{"Door Creaking.wav", "Gate.wav"}));
}

TEST(SidecarSoundCounts, KeptInStepWithEveryWriteOfTheIndex) {
    // The counts that a search without text reads instead of counting: after each write they
    // equal what counting the rows gives.
    testing::TempDir dir;
    Store store(dir.path() / "sidecar.sqlite3", all_migrations());
    // The reference: counts the rows afresh. In SQLite a comparison yields 0 or 1, so the sum is
    // the number of sounds whose category is null or empty.
    const auto counted = [&] {
        return store.with([](Database& db) {
            std::vector<std::array<std::int64_t, 3>> rows;
            auto select = db.prepare("SELECT database_id, count(*),"
                                     " sum(ucs_catid IS NULL OR ucs_catid = '')"
                                     " FROM sound_assets GROUP BY database_id ORDER BY 1");
            while (select.step()) {
                rows.push_back(
                    {select.column_int64(0), select.column_int64(1), select.column_int64(2)});
            }
            return rows;
        });
    };
    // Reads the kept counts in the same shape. Rows with no sounds are passed over because the
    // grouped count has no row for an empty database, and the two lists would otherwise differ.
    const auto kept = [&] {
        return store.with([](Database& db) {
            std::vector<std::array<std::int64_t, 3>> rows;
            auto select = db.prepare("SELECT database_id, sounds, unclassified"
                                     " FROM sound_database_counts WHERE sounds > 0 ORDER BY 1");
            while (select.step()) {
                rows.push_back(
                    {select.column_int64(0), select.column_int64(1), select.column_int64(2)});
            }
            return rows;
        });
    };
    const auto first =
        store.with([&](Database& db) { return ensure_sound_database(db, dir.path() / "one").id; });
    const auto second =
        store.with([&](Database& db) { return ensure_sound_database(db, dir.path() / "two").id; });
    // Gives the same paths for the same folder every time, so storing a list a second time updates
    // the rows and adds none.
    const auto files = [&](const std::string& folder, int count) {
        std::vector<IndexedFile> list;
        for (int i = 0; i < count; ++i) {
            IndexedFile file;
            file.path = (dir.path() / folder / ("s" + std::to_string(i) + ".wav")).string();
            file.name = "s" + std::to_string(i) + ".wav";
            file.extension = "wav";
            list.push_back(file);
        }
        return list;
    };
    // The inner lambda holds its own copy of the statement, since it runs later, when the string
    // passed in is gone.
    const auto exec = [](const std::string& sql) { return [sql](Database& db) { db.exec(sql); }; };
    // The steps run in order on one store, and each expectation builds on the writes before it. In
    // the new database the first folder's sounds take ids 1 to 4 and the second's 5 and 6, which
    // is what the statements rely on. Going from one category to another or renaming changes no
    // count, while clearing a category to empty text makes the sound unclassified again.
    const struct {
        std::string step;
        std::function<void(Database&)> write;
        std::vector<std::array<std::int64_t, 3>> expected; // database, sounds, unclassified
    } steps[] = {
        {"index four sounds and two",
         [&](Database& db) {
             store_indexed_files(db, first, files("one", 4), "2026-01-01T00:00:00Z");
             store_indexed_files(db, second, files("two", 2), "2026-01-01T00:00:00Z");
         },
         {{first, 4, 4}, {second, 2, 2}}},
        {"index the same files again (updates)",
         [&](Database& db) {
             store_indexed_files(db, first, files("one", 4), "2026-01-02T00:00:00Z");
         },
         {{first, 4, 4}, {second, 2, 2}}},
        {"classify two",
         exec("UPDATE sound_assets SET ucs_catid = 'DOORWood' WHERE id IN (1, 2)"),
         {{first, 4, 2}, {second, 2, 2}}},
        {"reclassify one",
         exec("UPDATE sound_assets SET ucs_catid = 'DOORMetl' WHERE id = 1"),
         {{first, 4, 2}, {second, 2, 2}}},
        {"clear one category to empty text",
         exec("UPDATE sound_assets SET ucs_catid = '' WHERE id = 2"),
         {{first, 4, 3}, {second, 2, 2}}},
        {"rename one",
         exec("UPDATE sound_assets SET name = 'x.wav', path = path || '.x' WHERE id = 3"),
         {{first, 4, 3}, {second, 2, 2}}},
        {"move a classified sound to the other database",
         exec("UPDATE sound_assets SET database_id = " + std::to_string(second) + " WHERE id = 1"),
         {{first, 3, 3}, {second, 3, 2}}},
        {"remove two",
         [&](Database& db) {
             // Sound 1, classified, was moved in the step before and so leaves the second
             // database, 3 sounds becoming 2 with the same 2 unclassified. Sound 4, unclassified,
             // leaves the first, taking both its numbers from 3 to 2.
             const std::int64_t ids[] = {1, 4};
             remove_indexed_files(db, ids);
         },
         {{first, 2, 2}, {second, 2, 2}}},
        {"remove a database",
         [&](Database& db) { remove_sound_database(db, second); },
         {{first, 2, 2}}},
    };
    for (const auto& step : steps) {
        store.with([&](Database& db) { step.write(db); });
        // Both checks are needed: the first shows that the kept counts match the rows, the second
        // that the write itself did what the step says.
        EXPECT_EQ(kept(), counted()) << step.step;
        EXPECT_EQ(kept(), step.expected) << step.step;
    }
}

// The query text and the index generation together form the key, so a ranking made before the
// index changed is not handed out afterwards. A hit returns the very object that was stored, as
// the shared pointers are compared.
TEST(SidecarSoundRankingCache, AnswersOnlyForTheSameIndexGeneration) {
    RankingCache cache;
    auto ranking = std::make_shared<Ranking>(Ranking{{3, 1, 2}, {-3.0, -2.0, -1.0}, std::nullopt});
    cache.store("door", 7, ranking);
    EXPECT_EQ(cache.find("door", 7), ranking);
    EXPECT_EQ(cache.find("door", 8), nullptr);
    EXPECT_EQ(cache.find("wood", 7), nullptr);
    // Fills the cache with as many new entries as it can hold. They carry the same generation as
    // "door", so it is the number of entries that pushes it out and not its age in generations.
    for (std::size_t i = 0; i < RankingCache::kEntries; ++i) {
        cache.store("other " + std::to_string(i), 7, std::make_shared<Ranking>());
    }
    EXPECT_EQ(cache.find("door", 7), nullptr); // the oldest left
}

TEST(SidecarSoundIdLists, PackedListsComeBackAsTheyWere) {
    // Covers the empty list, zero, numbers on both sides of 2^7 and 2^14, where an encoding in
    // 7-bit groups needs one more byte, and an id too large for 32 bits. The lists are in
    // ascending order, as the packing works on the gaps between ids.
    const std::vector<IdList> lists = {
        {}, {0}, {1, 2, 3}, {5, 127, 128, 16383, 16384, 1000000}, {7, std::int64_t{1} << 40}};
    for (const auto& ids : lists) {
        EXPECT_EQ(unpacked_ids(packed_ids(ids)), ids);
    }
    IdList dense(100000);
    for (std::size_t i = 0; i < dense.size(); ++i) {
        // Gives 1, 4, 7 and so on. With a gap of 3 each time, 100000 ids pack into 100000 bytes,
        // where 64-bit numbers would take 800000.
        dense[i] = static_cast<std::int64_t>(3 * i + 1);
    }
    EXPECT_EQ(packed_ids(dense).size(), dense.size()); // a byte per small gap
    EXPECT_EQ(unpacked_ids(packed_ids(dense)), dense);
}

TEST(SidecarSoundIdLists, KeptPerGenerationWithinTheirSize) {
    IdListCache cache(4000);
    IdList ids(100);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = static_cast<std::int64_t>(i * 2);
    }
    cache.store("door", 3, ids);
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(cache.find("door", 3), nullptr);
    EXPECT_EQ(*cache.find("door", 3), ids);
    EXPECT_EQ(cache.find("door", 4), nullptr);
    EXPECT_EQ(cache.find("wood", 3), nullptr);
    // A list of a newer generation pushes out those of older ones.
    cache.store("wood", 4, ids);
    EXPECT_EQ(cache.find("door", 3), nullptr);
    EXPECT_NE(cache.find("wood", 4), nullptr);
    // Beyond its size the least recently used lists leave; a list too big is not kept.
    for (int i = 0; i < 40; ++i) {
        cache.store("word " + std::to_string(i), 4, ids);
        // The lookup does more than check: it counts as a use. Each round makes "wood" more recent
        // than the words stored before, so "word 0" is the one to go although "wood" was stored
        // first.
        ASSERT_NE(cache.find("wood", 4), nullptr) << i; // used again and again: stays
    }
    EXPECT_EQ(cache.find("word 0", 4), nullptr);
    EXPECT_NE(cache.find("word 39", 4), nullptr);
    // Twenty times as long as the lists above, and more than this cache accepts for a single list.
    IdList big(2000);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::int64_t>(i);
    }
    cache.store("big", 4, big);
    EXPECT_EQ(cache.find("big", 4), nullptr);
}

// The cases share one library and run in order: the "filler" search, with its many hits, leaves
// the set of stereo sounds behind, and "rar" after it is answered with that set.
TEST(SidecarSoundIdLists, FiltersGiveOneAnswerWhetherHitsAreLookedUpOrMetWithTheirSet) {
    // Few hits against the library are looked up one by one; many are met with the set of the
    // sounds that pass the filter, which is then kept for the searches after. Both must agree,
    // on a first page of one (the rest only counted) as on a page of all.
    testing::SoundLibraryFixture library;
    // Every third filler is stereo, counting from 0: the numbers 0, 3, up to 198 make 67. Of the
    // ten bells the even ones are stereo, which makes 5, and "Dinnerbell Stereo.wav" adds a sixth
    // hit for "bell" from inside its name.
    for (int i = 0; i < 200; ++i) {
        testing::write_sound(library.root() / "Set" / ("Filler Tone " + std::to_string(i) + ".wav"),
                             {i % 3 == 0 ? 2 : 1, 8000, 800});
    }
    for (int i = 0; i < 10; ++i) {
        testing::write_sound(library.root() / "Set" / ("Rare Bell " + std::to_string(i) + ".wav"),
                             {i % 2 == 0 ? 2 : 1, 8000, 800});
    }
    testing::write_sound(library.root() / "Set" / "Dinnerbell Stereo.wav", {2, 8000, 800});
    library.library().start_indexing();
    library.library().wait_until_indexed();
    const std::string stereo = "&filters=" + encode(R"({"channels":{"values":[2]}})");
    const auto search = [&](const std::string& query, int page_size) {
        return library.get_json("/sound-library/search?pageSize=" + std::to_string(page_size) +
                                "&q=" + query + stereo);
    };
    const struct {
        std::string query;
        std::int64_t total;
    } cases[] = {
        {"rare", 5},          // few hits: looked up
        {"bell", 6},          // and one inside a name
        {"filler", 67},       // many: met with the set of stereo sounds
        {"rar", 5},           // a new search met with the kept set
        {"bell%20rare", 5},   // two words
        {"tone%20filler", 67} // two words, many hits
    };
    for (const auto& c : cases) {
        // The page of one first: the page of all would leave its whole ranking to be cut from.
        EXPECT_EQ(search(c.query, 1)["total"], c.total) << c.query;
        const auto whole = search(c.query, 100);
        EXPECT_EQ(whole["total"], c.total) << c.query;
        EXPECT_EQ(whole["records"].size(), static_cast<std::size_t>(c.total)) << c.query;
        for (const auto& record : whole["records"]) {
            EXPECT_EQ(record["channels"], 2) << c.query << ": " << record["name"];
        }
    }
    // Sorted by name, the hit inside a word takes the first place despite its low score, so the
    // filter must work on both kinds of hit when a column gives the order too.
    const auto sorted = library.get_json("/sound-library/search?pageSize=100&q=bell&sortBy=name" +
                                         stereo)["records"];
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(sorted[0]["name"], "Dinnerbell Stereo.wav");
    EXPECT_LT(sorted[0]["search_score"].get<double>(), 50.0); // inside a name
}

// Uses its own fixture because it adds a file, which would upset the counts in the shared
// libraries.
TEST(SidecarSoundRankingCache, ASearchAfterTheIndexChangedSeesTheChange) {
    testing::SoundLibraryFixture fixture;
    const auto doors = [&] {
        // The page of two is smaller than the three hits, so the total cannot simply be the number
        // of records returned.
        return fixture.get_json("/sound-library/search?q=door&pageSize=2")["total"].get<int>();
    };
    EXPECT_EQ(doors(), 3);
    EXPECT_EQ(doors(), 3); // from the cached ranking
    // Indexing the new file must move the index to another generation; the ranking cached for
    // "door" then no longer applies, and the count rises from 3 to 4.
    testing::write_sound(fixture.root() / "Door Glass Knock.wav", {1, 8000, 800});
    fixture.library().start_indexing();
    fixture.library().wait_until_indexed();
    EXPECT_EQ(doors(), 4);
}

} // namespace
} // namespace quillarby::sidecar
