/*
 * Records preference events, one per POST, in a table that its own migration creates. record_event
 * checks the fields one after the other and throws at the first bad one, so the database is
 * touched only after the whole body has passed. A client may send the same event again: the repeat
 * is accepted and reported as a duplicate, not as an error.
 */
#include "routes/preference_events.h"

#include "http/response.h"
#include "http/validation.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// The UNIQUE on client_event_id is what the INSERT OR IGNORE in record_event relies on; without it
// a repeated event would become a second row.
constexpr std::array kPreferenceEventsMigrations = {
    Migration{"preference-events-0001-table",
              "CREATE TABLE preference_events ("
              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " client_event_id TEXT NOT NULL UNIQUE,"
              " action TEXT NOT NULL,"
              " asset_ids_json TEXT NOT NULL,"
              " query TEXT,"
              " previewed_above_ids_json TEXT,"
              " origin TEXT,"
              " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"
              ");"},
};

// The error text in record_event spells these names out again, so a new action has to be added
// there too.
constexpr std::array<std::string_view, 3> kActions = {"drag_adopt", "selection_drag",
                                                      "similar_seed"};
constexpr std::size_t kMaxEventIdBytes = 64;
constexpr std::size_t kMaxIds = 1000;
constexpr std::size_t kMaxTextBytes = 2000;
constexpr std::size_t kMaxOriginBytes = 64;

[[noreturn]] void invalid_event(std::string_view key, const std::string& why, const char* type) {
    throw ValidationError(why, {"body", key}, type);
}

std::string client_event_id(const json& body) {
    const auto& id = required_member(body, "clientEventId", JsonKind::String).get<std::string>();
    const bool well_formed = !id.empty() && id.size() <= kMaxEventIdBytes &&
                             std::all_of(id.begin(), id.end(), [](unsigned char c) {
                                 // The parameter is an unsigned char because std::isalnum is
                                 // undefined for negative values, which a plain char can give for
                                 // the bytes of a non-ASCII letter.
                                 return std::isalnum(c) || c == '-';
                             });
    if (!well_formed) {
        invalid_event("clientEventId", "Input should be an id of letters, digits and hyphens",
                "string_pattern_mismatch");
    }
    return id;
}

// Returns JSON null when an optional list is missing, which is not the same as an empty list: null
// leaves the column NULL, while [] is stored as the text "[]".
json id_list(const json& body, std::string_view key, bool required) {
    const json* list = required ? &required_member(body, key, JsonKind::Array)
                                : optional_member(body, key, JsonKind::Array);
    if (list == nullptr) {
        return nullptr;
    }
    if (list->size() > kMaxIds) {
        invalid_event(key, "List should have at most " + std::to_string(kMaxIds) + " items", "too_long");
    }
    for (const auto& item : *list) {
        // 1.0 is refused because it is a float in JSON terms. An integer too big for int64 is
        // refused as well: 9223372036854775808 turns negative in the conversion and so falls below
        // 1.
        if (!item.is_number_integer() || item.get<std::int64_t>() < 1) {
            invalid_event(key, "Input should be a list of positive integers", "list_type");
        }
    }
    return *list;
}

std::optional<std::string> short_text(const json& body, std::string_view key, std::size_t limit) {
    const json* value = optional_member(body, key, JsonKind::String);
    if (value == nullptr) {
        return std::nullopt;
    }
    // The limit counts bytes, not characters, so an "é" in UTF-8 uses up two. get_ref measures the
    // string without copying it.
    if (value->get_ref<const std::string&>().size() > limit) {
        invalid_event(key, "Text should have at most " + std::to_string(limit) + " bytes",
                "string_too_long");
    }
    return value->get<std::string>();
}

HttpResponse record_event(Store& store, const json& body) {
    require_object(body);
    const std::string event_id = client_event_id(body);
    const auto& action = required_member(body, "action", JsonKind::String).get<std::string>();
    if (std::find(kActions.begin(), kActions.end(), action) == kActions.end()) {
        invalid_event("action", "Input should be 'drag_adopt', 'selection_drag' or 'similar_seed'",
                "literal_error");
    }
    const json asset_ids = id_list(body, "assetIds", true);
    if (asset_ids.empty()) {
        invalid_event("assetIds", "List should have at least 1 item", "too_short");
    }
    const auto query = short_text(body, "query", kMaxTextBytes);
    const json above = id_list(body, "previewedAboveIds", false);
    const auto origin = short_text(body, "origin", kMaxOriginBytes);

    const bool stored = store.with([&](Database& db) {
        auto insert = db.prepare(
            "INSERT OR IGNORE INTO preference_events (client_event_id, action, asset_ids_json,"
            " query, previewed_above_ids_json, origin) VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING "
            "id");
        insert.bind(1, event_id);
        insert.bind(2, action);
        insert.bind(3, asset_ids.dump());
        // SQLite treats a parameter that was never bound as NULL, so the optional columns are
        // simply skipped when their value is missing.
        if (query) {
            insert.bind(4, *query);
        }
        if (!above.is_null()) {
            insert.bind(5, above.dump());
        }
        if (origin) {
            insert.bind(6, *origin);
        }
        // A repeated event id inserts nothing, so no row comes back.
        return insert.step();
    });
    // A repeat is matched by its event id alone: if its other fields differ, it is still accepted,
    // and the row stored first stays as it was.
    return json_response({{"accepted", true}, {"duplicate", !stored}});
}

} // namespace

std::span<const Migration> preference_event_migrations() {
    return kPreferenceEventsMigrations;
}

void register_preference_event_routes(RouteContext& context) {
    // The handler captures a reference to the store, not to the context, so the store has to
    // outlive the router's handlers.
    Store& store = context.store;
    context.router.add(
        http::verb::post, "/chat/personalization/events",
        [&store](const Request& request) { return record_event(store, request.json()); });
}

} // namespace quillarby::sidecar
