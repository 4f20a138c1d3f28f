/*
 * Answers HTTP requests about the pictures indexed for sounds, either with the file bytes or with
 * JSON about which sounds share a picture. Handlers that are given asset ids check their input
 * first and then resolve the ids through served_artwork, which needs both an artwork row and a
 * database the library still knows. Where bytes are wanted, read_artwork reads the file at request
 * time and derives its type and version from what it read. The listing handlers query the index
 * inside store().with and hand the next page position to the client as a cursor. The handlers keep
 * nothing between requests except through the shared SoundLibrary.
 */
#include "routes/sound_images.h"

#include "http/response.h"
#include "http/validation.h"
#include "sound/artwork_index.h"
#include "sound/asset_record.h"
#include "sound/path_guard.h"
#include "sound/sound_library.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <openssl/evp.h>
#include <unordered_set>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// One rendition serves every variant and size: the image file as it is.
constexpr std::array<std::string_view, 4> kVariants = {"list-v3-1x", "list-v3-1_5x", "list-v3-2x",
                                                       "gallery-v1"};
// Inclusive bounds of the size parameter. The value is checked but does not change the picture: 64
// and 1600 get the same bytes, while 31 and 1601 are refused.
constexpr std::int64_t kMinImageSize = 32;
constexpr std::int64_t kMaxImageSize = 1600;
// Counted before duplicates are dropped, so nine copies of one id are refused as well.
constexpr std::size_t kMaxBatchIds = 8;
// Far above the batch limit: a group lookup asks the index for each distinct id but opens no image
// file.
constexpr std::size_t kMaxGroupIds = 250;
/// Image bytes per batch answer; images beyond it are left for the page's next attempt.
constexpr std::size_t kMaxBatchBytes = 4u * 1024u * 1024u;
// Used by the artworks route in place of the page size a plain search would get.
constexpr int kDefaultArtworksPage = 24;
constexpr std::int64_t kDefaultGroupPage = 100;

// Gives the same 404 for an unknown sound, a sound without artwork, a database no longer in the
// library and an unreadable file. As it never returns, callers may dereference their optional
// right after the check.
[[noreturn]] void no_image() {
    throw ApiError(http::status::not_found, "not_found", "This sound has no image.");
}

bool known_variant(std::string_view variant) {
    return std::find(kVariants.begin(), kVariants.end(), variant) != kVariants.end();
}

// EVP_EncodeBlock ends its text with a NUL, so the buffer is one byte longer than the padded
// base64 and is cut to the returned length. Five bytes give 4 * 2 + 1 = 9, of which 8 characters
// stay; empty input gives an empty string. The size is passed as an int, so the input must not be
// longer than an int can hold.
std::string base64(std::string_view bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

/// The asset ids of a JSON body: a list of integers, at most `limit`; 422 otherwise.
std::vector<std::int64_t> body_asset_ids(const json& body, std::size_t limit) {
    const json& list = required_member(body, "assetIds", JsonKind::Array);
    if (list.size() > limit) {
        throw ValidationError("List should have at most " + std::to_string(limit) + " items",
                              {"body", "assetIds"}, "too_long");
    }
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The position goes into the error location: for [4, "x"] the answer points at assetIds,
        // 1. One bad element refuses the whole list.
        if (!list[i].is_number_integer()) {
            throw ValidationError("Input should be a valid integer", {"body", "assetIds", i},
                                  "int_type");
        }
        ids.push_back(list[i].get<std::int64_t>());
    }
    // The wait time is checked and then dropped; both callers answer at once whatever it says. The
    // null test has to come first, since the pointer is dereferenced right after it.
    if (const json* wait = optional_member(body, "waitMs", JsonKind::Number);
        wait != nullptr && wait->get<double>() < 0) {
        throw ValidationError("Input should be greater than or equal to 0", {"body", "waitMs"},
                              "greater_than_equal");
    }
    return ids;
}

/// The artwork of a sound in service; nothing when the sound or its image is gone.
std::optional<AssetArtwork> served_artwork(SoundLibrary& library, std::int64_t id) {
    auto artwork = library.store().with([&](Database& db) { return asset_artwork(db, id); });
    // A row in the index is not enough: the database it names must still be known to the library,
    // or the sound counts as gone.
    if (!artwork || !library.database(artwork->database_id)) {
        return std::nullopt;
    }
    return artwork;
}

/// The artwork's file still lies inside one of its database's folders (a folder swapped for a
/// link since the indexing does not lead the sidecar elsewhere).
bool inside_library(SoundLibrary& library, const AssetArtwork& artwork) {
    std::error_code error;
    // canonical resolves links and needs an existing path. With the error code given, a missing
    // file makes this function answer false instead of throwing.
    const auto image = std::filesystem::canonical(artwork.image_path, error);
    return !error && library.holds(artwork.database_id, image);
}

// One reading of an image file. The type and the version are derived from exactly these bytes, so
// the three belong together and none may be replaced alone.
struct ImageBytes {
    std::string bytes;
    std::string media_type;
    std::string version;
};

/// The image as it is on disk now; nothing when it can no longer be read as an image.
std::optional<ImageBytes> read_artwork(SoundLibrary& library, const AssetArtwork& artwork) {
    // Comes before the read, so that a path now leading out of the library is not opened by this
    // function.
    if (!inside_library(library, artwork)) {
        return std::nullopt;
    }
    auto bytes = read_image_file(artwork.image_path);
    if (!bytes) {
        return std::nullopt;
    }
    // The type is judged from the content, not from the file name; an empty answer means the bytes
    // are not taken for an image.
    std::string media_type = image_media_type(*bytes);
    if (media_type.empty()) {
        return std::nullopt;
    }
    // Must be computed before the bytes are moved out below. Equal content gives an equal version,
    // whichever sound it belongs to.
    std::string version = sha256_hex(*bytes);
    return ImageBytes{std::move(*bytes), std::move(media_type), std::move(version)};
}

// Sends one sound's picture. Both query parameters are validated before any lookup, so a bad size
// is a validation error even when the sound does not exist.
HttpResponse image(SoundLibrary& library, const Request& request) {
    const std::int64_t id = request.param_int("id");
    if (const auto variant = request.query("variant"); variant && !known_variant(*variant)) {
        throw ValidationError("Unknown image variant " + *variant, {"query", "variant"},
                              "literal_error");
    }
    if (const auto size = query_integer(request, "size");
        size && (*size < kMinImageSize || *size > kMaxImageSize)) {
        throw ValidationError("Input should be between " + std::to_string(kMinImageSize) + " and " +
                                  std::to_string(kMaxImageSize),
                              {"query", "size"}, "less_than_equal");
    }
    const auto artwork = served_artwork(library, id);
    if (!artwork) {
        no_image();
    }
    auto image = read_artwork(library, *artwork);
    if (!image) {
        no_image();
    }
    HttpResponse response{http::status::ok, 11};
    response.set(http::field::content_type, image->media_type);
    // HTTP wants the tag in double quotes; the content hash inside changes whenever the file's
    // bytes do.
    response.set(http::field::etag, "\"" + image->version + "\"");
    // A client may store the picture but has to ask again before reusing it, so a file replaced on
    // disk shows up on the next request.
    response.set(http::field::cache_control, "no-cache");
    response.body() = std::move(image->bytes);
    return response;
}

// Sorts the distinct ids into images, missing, or neither when the byte budget is spent. A client
// has to treat an id found in neither list as still to be fetched.
HttpResponse image_batch(SoundLibrary& library, const Request& request) {
    const json body = request.json();
    require_object(body);
    const auto ids = body_asset_ids(body, kMaxBatchIds);
    // gallery-v1 passes known_variant but is refused here, which leaves the three list variants.
    if (const json* variant = optional_member(body, "variant", JsonKind::String);
        variant != nullptr &&
        (!known_variant(variant->get<std::string>()) || *variant == "gallery-v1")) {
        throw ValidationError("Unknown thumbnail variant " + variant->get<std::string>(),
                              {"body", "variant"}, "literal_error");
    }
    json images = json::array();
    json missing = json::array();
    // Counts raw image bytes. The base64 text is about a third longer, so a full budget of 4 MiB
    // becomes roughly 5.6 million characters.
    std::size_t answer_bytes = 0;
    std::unordered_set<std::int64_t> seen;
    for (const auto id : ids) {
        // insert reports false for an id seen before, so a repeated id is answered once, at its
        // first place.
        if (!seen.insert(id).second) {
            continue;
        }
        const auto artwork = served_artwork(library, id);
        auto image = artwork ? read_artwork(library, *artwork) : std::nullopt;
        if (!image) {
            missing.push_back(id);
            continue;
        }
        // The first image passes whatever its size; otherwise one above the budget could never be
        // delivered. The loop goes on after a skip, so a smaller image may still fit: with 3, 2
        // and 1 MiB the second is left out (5 > 4) and the third is taken (4 is not above 4).
        if (!images.empty() && answer_bytes + image->bytes.size() > kMaxBatchBytes) {
            // Neither delivered nor missing: the page asks for it again.
            continue;
        }
        answer_bytes += image->bytes.size();
        images.push_back({{"assetId", id},
                          {"data", base64(image->bytes)},
                          {"mediaType", image->media_type},
                          {"sourceVersion", image->version}});
    }
    return json_response({{"enabled", true}, {"images", std::move(images)}, {"missing", missing}});
}

// Maps ids to the artwork keys stored in the index; sounds with equal keys share a picture. No
// file is opened, so an id may get a group here and still be reported missing by the batch route.
HttpResponse image_groups(SoundLibrary& library, const Request& request) {
    const json body = request.json();
    require_object(body);
    const auto ids = body_asset_ids(body, kMaxGroupIds);
    json groups = json::array();
    json missing = json::array();
    std::unordered_set<std::int64_t> seen;
    for (const auto id : ids) {
        if (!seen.insert(id).second) {
            continue;
        }
        if (const auto artwork = served_artwork(library, id)) {
            groups.push_back({{"assetId", id}, {"groupKey", artwork->artwork_key}});
        } else {
            missing.push_back(id);
        }
    }
    // pending stays empty because the loop settles every distinct id at once, as a group or as
    // missing.
    return json_response({{"ok", true},
                          {"groups", std::move(groups)},
                          {"missing", std::move(missing)},
                          {"pending", json::array()}});
}

// True as soon as one database is being indexed, even one outside the request's scope. The list
// handlers send the opposite as indexComplete.
bool indexing(const SoundLibrary& library) {
    const auto states = library.databases();
    return std::any_of(states.begin(), states.end(),
                       [](const SoundLibrary::DatabaseState& state) { return state.indexing; });
}

// Makes placeholders only: three ids give "?, ?, ?", and the caller must then bind as many values
// in the same order. An empty list gives an empty string, and the queries built from it are
// skipped in that case.
std::string id_list(const std::vector<std::int64_t>& ids) {
    std::string placeholders;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        placeholders += i == 0 ? "?" : ", ?";
    }
    return placeholders;
}

// Lists the sounds that share the given sound's artwork key, in pages and within the requested
// scope. The given sound only leads to the key and is not added separately, so it is absent from
// the records when its own database is out of scope.
HttpResponse image_group(SoundLibrary& library, const Request& request) {
    const std::int64_t id = request.param_int("id");
    const auto page_size = query_integer(request, "pageSize").value_or(kDefaultGroupPage);
    if (page_size < 1 || page_size > kMaxPageSize) {
        throw ValidationError("Input should be between 1 and " + std::to_string(kMaxPageSize),
                              {"query", "pageSize"}, "less_than_equal");
    }
    const SearchScope scope = parse_search_scope(request);
    const auto artwork = served_artwork(library, id);
    if (!artwork) {
        no_image();
    }
    const SearchTarget target = library.target_of(scope);
    const std::string identity =
        "image-group-" + artwork->artwork_key.substr(0, 16) + "-" + id_list(target.database_ids);
    std::int64_t offset = 0;
    // An absent or empty cursor means the first page.
    if (auto cursor = request.query("cursor"); cursor && !cursor->empty()) {
        offset = decode_search_cursor(*cursor, identity);
    }
    json records = json::array();
    std::int64_t total = 0;
    // With no database in scope both queries are skipped, and the answer is an empty list with
    // total 0.
    if (!target.database_ids.empty()) {
        const std::string in_scope = " AND a.database_id IN (" + id_list(target.database_ids) + ")";
        library.store().with([&](Database& db) {
            auto count = db.prepare("SELECT count(*) FROM sound_asset_artwork w JOIN sound_assets a"
                                    " ON a.id = w.asset_id WHERE w.artwork_key = ?" +
                                    in_scope);
            // Positions follow the question marks: the key first, then one per database. With two
            // databases the key is 1 and the ids are 2 and 3; in the page query below, limit and
            // offset then take 4 and 5.
            int next = 1;
            count.bind(next++, std::string_view(artwork->artwork_key));
            for (const auto database : target.database_ids) {
                count.bind(next++, database);
            }
            count.step();
            total = count.column_int64(0);
            // Ordering by id as well settles the order of names that are equal apart from case.
            // Without it they could change places between two requests, and OFFSET would repeat or
            // skip a sound.
            auto select = db.prepare("SELECT " + asset_select_list() +
                                     " FROM sound_asset_artwork w JOIN sound_assets a"
                                     " ON a.id = w.asset_id WHERE w.artwork_key = ?" +
                                     in_scope +
                                     " ORDER BY a.name COLLATE NOCASE, a.id"
                                     " LIMIT ? OFFSET ?");
            next = 1;
            select.bind(next++, std::string_view(artwork->artwork_key));
            for (const auto database : target.database_ids) {
                select.bind(next++, database);
            }
            select.bind(next++, page_size);
            select.bind(next++, offset);
            while (select.step()) {
                records.push_back(asset_record(select));
            }
        });
    }
    const auto shown = static_cast<std::int64_t>(records.size());
    json next_cursor = nullptr;
    // A cursor is given only while rows remain: offset 100 with 50 shown of 180 leads to 150, but
    // of 150 it stays null. An empty page never gets one, as it would point back to itself.
    if (shown > 0 && offset + shown < total) {
        next_cursor = encode_search_cursor(offset + shown, identity);
    }
    return json_response({{"groupKey", artwork->artwork_key},
                          {"records", std::move(records)},
                          {"total", total},
                          {"next_cursor", std::move(next_cursor)},
                          {"indexComplete", !indexing(library)}});
}

// Runs the normal search and folds the hits to one sound per artwork key, the best placed hit
// standing for its group. The offset therefore counts distinct artworks here, not sounds.
HttpResponse artworks(SoundLibrary& library, const Request& request) {
    const auto started = std::chrono::steady_clock::now();
    SearchRequest search = parse_search_request(request);
    // The raw query is asked because the parsed page size does not show whether the client named
    // one.
    if (!request.query("pageSize")) {
        search.page_size = kDefaultArtworksPage;
    }
    const SearchTarget target = library.target_of(search.scope);
    const bool has_text = search.q.find_first_not_of(" \t\r\n") != std::string::npos;
    const TextMatch match = has_text ? text_match(search.q, false) : TextMatch{};
    json records = json::array();
    std::int64_t next_offset = -1;
    // Text whose match comes out empty gets no records, while a blank query goes on without a text
    // condition.
    if (!has_text || !match.empty()) {
        const SearchCache cache = library.search_cache();
        library.store().with([&](Database& db) {
            const auto ids = search_ids(db, search, target, match, cache);
            // Which of the found sounds have artwork, and which key; one sound per key.
            std::unordered_map<std::int64_t, std::string> keys;
            // Reads the pairs of the whole table, whatever the scope; looking up only the found
            // ids narrows them below. emplace keeps the first key should an asset have several
            // rows.
            auto with_artwork = db.prepare("SELECT w.asset_id, w.artwork_key"
                                           " FROM sound_asset_artwork w");
            while (with_artwork.step()) {
                keys.emplace(with_artwork.column_int64(0), with_artwork.column_text(1));
            }
            std::unordered_set<std::string> seen;
            std::vector<std::int64_t> page;
            std::int64_t index = 0;
            // Starts from the first hit for every page, since the keys used by earlier pages must
            // be known again. With keys K1, K1, none, K2 and offset 1, the first hit is skipped as
            // artwork 0, the second repeats K1, the third has no picture, and the fourth opens the
            // page.
            for (const auto id : ids) {
                const auto key = keys.find(id);
                // The key is marked as seen before the offset test, so an artwork of an earlier
                // page cannot return through another sound.
                if (key == keys.end() || !seen.insert(key->second).second) {
                    continue;
                }
                if (index++ < search.offset) {
                    continue;
                }
                // Reached only with one more distinct artwork in hand, so a next page is announced
                // only if it has something to show. When the artworks end exactly with a full
                // page, next_offset stays -1.
                if (static_cast<int>(page.size()) == search.page_size) {
                    next_offset = search.offset + search.page_size;
                    break;
                }
                page.push_back(id);
            }
            // Leaves only the lambda; the answer is still sent, with no records.
            if (page.empty()) {
                return;
            }
            auto select = db.prepare("SELECT " + asset_select_list() +
                                     " FROM sound_assets a WHERE a.id IN (" + id_list(page) + ")");
            for (std::size_t i = 0; i < page.size(); ++i) {
                select.bind(static_cast<int>(i + 1), page[i]);
            }
            // An IN query promises no row order, so the records are gathered by id and then put
            // out in the order of the search. An id without a row is left out.
            std::unordered_map<std::int64_t, json> by_id;
            while (select.step()) {
                json record = asset_record(select);
                // The id is read before emplace runs, and the record is moved only inside it, so
                // using both in one call is fine.
                by_id.emplace(record["id"].get<std::int64_t>(), std::move(record));
            }
            for (const auto id : page) {
                if (auto it = by_id.find(id); it != by_id.end()) {
                    records.push_back(std::move(it->second));
                }
            }
        });
    }
    // The cursor is the search's own, so that the search request reads it back.
    const std::string& identity = search.identity;
    return json_response(
        {{"records", std::move(records)},
         {"next_cursor",
          next_offset < 0 ? json(nullptr) : json(encode_search_cursor(next_offset, identity))},
         {"indexComplete", !indexing(library)},
         {"timingMs",
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
              .count()},
         {"refining", false}});
}

} // namespace

// Each handler holds its own shared_ptr, which keeps the library alive for as long as the router
// keeps the handler.
void register_sound_image_routes(Router& router, std::shared_ptr<SoundLibrary> library) {
    router.add(http::verb::get, "/sound-library/assets/{id}/image",
               [library](const Request& request) { return image(*library, request); });
    router.add(http::verb::get, "/sound-library/assets/{id}/image-group",
               [library](const Request& request) { return image_group(*library, request); });
    router.add(http::verb::post, "/sound-library/images/batch",
               [library](const Request& request) { return image_batch(*library, request); });
    router.add(http::verb::post, "/sound-library/images/groups",
               [library](const Request& request) { return image_groups(*library, request); });
    router.add(http::verb::get, "/sound-library/artworks",
               [library](const Request& request) { return artworks(*library, request); });
}

} // namespace quillarby::sidecar
