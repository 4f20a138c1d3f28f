/*
 * Puts the sidebar's asset operations on HTTP: handlers check the ids in the path, then parse the
 * JSON body into typed values, and only then pass them to a store function through db->with. A bad
 * request is refused by exception before any change is made. Creations answer 201 with the new
 * item, the summary answers with its data, and the other operations with a plain ok. The handlers
 * keep nothing but a pointer to the store, which must outlive the router they are added to.
 */
#include "routes/assets.h"

#include "assets/asset_store.h"
#include "http/response.h"
#include "http/validation.h"

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// The most items one order save may carry.
constexpr std::size_t kMaxOrderItems = 10000;

// Shared by the handlers that have nothing to return, since every answer here must carry a JSON
// body.
const json kDone = {{"ok", true}};

/// A positive id from the path; anything else names no item.
std::int64_t path_id(const Request& request, std::string_view name, std::string_view missing) {
    const auto id = request.param_int(name);
    // Zero and negative ids answer 404 rather than a validation error, with the caller's text
    // saying what was not found.
    if (id <= 0) {
        throw ApiError(http::status::not_found, "not_found", std::string(missing));
    }
    return id;
}

// Unlike a bad id, an unknown item type is a validation error, located under "path" because it
// comes from the URL.
AssetKind path_kind(const Request& request) {
    const auto kind = asset_kind_of(request.param("itemType"));
    if (!kind) {
        throw ValidationError("The item type must be chat, playlist or folder.",
                              json::array({"path", "itemType"}), "value_error");
    }
    return *kind;
}

/// `key` absent: no change; null: none; else a positive id.
Patch<std::int64_t> folder_patch(const json& body, std::string_view key) {
    // Two optionals are nested: the outer one tells whether the key was sent, the inner one
    // whether a folder was named. With "folderId", {} gives an empty outer value, {"folderId":
    // null} a set outer value holding none, and {"folderId": 5} a set outer value holding 5.
    const auto found = body.find(key);
    if (found == body.end()) {
        return std::nullopt;
    }
    if (found->is_null()) {
        // The inner type is spelled out because a bare nullopt would leave the outer optional
        // empty and read as "no change".
        return std::optional<std::int64_t>();
    }
    // The type is tested before the value is read, so "5" and 5.0 are refused here and get never
    // meets a string.
    if (!found->is_number_integer() || found->get<std::int64_t>() <= 0) {
        throw ValidationError("A folder id must be a positive integer or null.",
                              json::array({"body", key}), "type_error");
    }
    return std::optional(found->get<std::int64_t>());
}

// An empty string counts as text and is passed on; only a missing value gives nullopt.
std::optional<std::string> optional_text(const json& body, std::string_view key) {
    const json* value = optional_member(body, key, JsonKind::String);
    return value ? std::optional(value->get<std::string>()) : std::nullopt;
}

// Reads the whole list before anything is saved, so one bad entry refuses the entire order. The
// sequence of the request is kept, and repeated items are not filtered here.
std::vector<AssetRef> order_items(const json& body) {
    const json& list = required_member(body, "items", JsonKind::Array);
    // The limit itself is allowed: 10000 items pass, 10001 do not.
    if (list.size() > kMaxOrderItems) {
        throw ValidationError("Too many items.", json::array({"body", "items"}), "value_error");
    }
    std::vector<AssetRef> items;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        // Names the failing entry by its index from 0, so an error in the third item is located at
        // ["body", "items", 2].
        const auto at = json::array({"body", "items", i});
        if (!entry.is_object()) {
            throw ValidationError("An item must be an object.", at, "type_error");
        }
        const auto type = entry.find("itemType");
        const auto id = entry.find("itemId");
        // The checks run left to right: the iterator is compared with end() before it is read, and
        // a missing, non-text or unknown type ends up as an empty kind.
        const auto kind = type != entry.end() && type->is_string()
                              ? asset_kind_of(type->get<std::string>())
                              : std::nullopt;
        if (!kind || id == entry.end() || !id->is_number_integer() ||
            id->get<std::int64_t>() <= 0) {
            throw ValidationError("An item needs an itemType and a positive itemId.", at,
                                  "value_error");
        }
        items.push_back({*kind, id->get<std::int64_t>()});
    }
    return items;
}

} // namespace

void register_assets_routes(RouteContext& context) {
    register_assets_routes(context.router, context.store);
}

void register_assets_routes(Router& router, Store& store) {
    // The handlers run after this function has returned, so they copy a pointer to the store
    // instead of referring to anything local.
    Store* db = &store;
    // Hands back whatever the work returns, so the same helper serves reads, creations and changes
    // without a result.
    const auto with = [db](auto&& work) { return db->with(work); };

    router.add(http::verb::get, "/assets/summary", [with](const Request&) {
        return json_response(with([](Database& d) { return assets_summary(d); }));
    });

    router.add(http::verb::put, "/assets/sidebar-order", [with](const Request& request) {
        const json body = request.json();
        require_object(body);
        // Absent and null mean the same here: value_or folds "not sent" into "no parent", so both
        // save the order of the top level.
        const auto parent = folder_patch(body, "parentId").value_or(std::nullopt);
        const auto items = order_items(body);
        with([&](Database& d) { save_sidebar_order(d, parent, items); });
        return json_response(kDone);
    });

    router.add(http::verb::post, "/assets/folders", [with](const Request& request) {
        const json body = request.json();
        require_object(body);
        const auto name = required_member(body, "name", JsonKind::String).get<std::string>();
        return json_response(
            {{"folder", with([&](Database& d) { return create_folder(d, name); })}},
            http::status::created);
    });

    router.add(http::verb::patch, "/assets/folders/{id}", [with](const Request& request) {
        // The id is checked before the body is parsed, so a bad id answers 404 even when the body
        // is malformed too.
        const auto id = path_id(request, "id", "Folder not found.");
        const json body = request.json();
        require_object(body);
        const auto name = required_member(body, "name", JsonKind::String).get<std::string>();
        with([&](Database& d) { rename_folder(d, id, name); });
        return json_response(kDone);
    });

    router.add(http::verb::delete_, "/assets/folders/{id}", [with](const Request& request) {
        const auto id = path_id(request, "id", "Folder not found.");
        with([&](Database& d) { delete_folder(d, id); });
        return json_response(kDone);
    });

    router.add(http::verb::post, "/assets/playlists", [with](const Request& request) {
        const json body = request.json();
        require_object(body);
        const auto name = required_member(body, "name", JsonKind::String).get<std::string>();
        // A new playlist has no earlier folder to keep, so a missing folderId and a null one both
        // create it outside any folder.
        const auto folder = folder_patch(body, "folderId").value_or(std::nullopt);
        return json_response(
            {{"playlist", with([&](Database& d) { return create_playlist(d, name, folder); })}},
            http::status::created);
    });

    router.add(http::verb::patch, "/assets/playlists/{id}", [with](const Request& request) {
        const auto id = path_id(request, "id", "Playlist not found.");
        const json body = request.json();
        require_object(body);
        // Here the difference between absent and null matters: {"name": "Rain"} leaves the folder
        // unchanged, while {"folderId": null} takes the playlist out of its folder. An empty
        // object is accepted and passes on a change with nothing set.
        const PlaylistChange change{optional_text(body, "name"), folder_patch(body, "folderId")};
        with([&](Database& d) { update_playlist(d, id, change); });
        return json_response(kDone);
    });

    router.add(http::verb::delete_, "/assets/playlists/{id}", [with](const Request& request) {
        const auto id = path_id(request, "id", "Playlist not found.");
        with([&](Database& d) { delete_playlist(d, id); });
        return json_response(kDone);
    });

    router.add(http::verb::post, "/assets/playlists/{id}/audio", [with](const Request& request) {
        const auto id = path_id(request, "id", "Playlist not found.");
        const json body = request.json();
        require_object(body);
        const auto asset = required_member(body, "assetId", JsonKind::Integer).get<std::int64_t>();
        // The sound's id comes in the body, yet zero or less answers 404, just as it does when the
        // id is in the path of the delete route.
        if (asset <= 0) {
            throw ApiError(http::status::not_found, "not_found", "Sound not found.");
        }
        with([&](Database& d) { add_playlist_audio(d, id, asset); });
        return json_response(kDone);
    });

    router.add(http::verb::delete_, "/assets/playlists/{id}/audio/{assetId}",
               [with](const Request& request) {
                   // The playlist is checked first, so when both ids are bad the answer speaks of
                   // the playlist.
                   const auto id = path_id(request, "id", "Playlist not found.");
                   const auto asset = path_id(request, "assetId", "Sound not found.");
                   with([&](Database& d) { remove_playlist_audio(d, id, asset); });
                   return json_response(kDone);
               });

    router.add(http::verb::patch, "/assets/chats/{id}", [with](const Request& request) {
        const auto id = path_id(request, "id", "Chat not found.");
        const json body = request.json();
        require_object(body);
        // Same rules as a playlist change, except that the text field is "title".
        const ChatChange change{optional_text(body, "title"), folder_patch(body, "folderId")};
        with([&](Database& d) { update_chat(d, id, change); });
        return json_response(kDone);
    });

    router.add(http::verb::delete_, "/assets/chats/{id}", [with](const Request& request) {
        const auto id = path_id(request, "id", "Chat not found.");
        with([&](Database& d) { delete_chat(d, id); });
        return json_response(kDone);
    });

    router.add(http::verb::put, "/assets/pins/{itemType}/{itemId}", [with](const Request& request) {
        // Braced initialisers are evaluated left to right, so a bad item type is reported before a
        // bad id.
        const AssetRef item{path_kind(request), path_id(request, "itemId", "Item not found.")};
        with([&](Database& d) { pin_item(d, item); });
        return json_response(kDone);
    });

    router.add(
        http::verb::delete_, "/assets/pins/{itemType}/{itemId}", [with](const Request& request) {
            const AssetRef item{path_kind(request), path_id(request, "itemId", "Item not found.")};
            with([&](Database& d) { unpin_item(d, item); });
            return json_response(kDone);
        });
}

} // namespace quillarby::sidecar
