/*
 * Answers the requests that rename or remove a sound database. Both handlers first check that the
 * id in the path is one the library has in service, then change the store, and tell the library
 * only once the store has taken the change. A removal also takes the database out of service
 * before its rows are touched, and puts it back if the store fails.
 */
#include "routes/sound_databases.h"

#include "http/response.h"
#include "http/validation.h"
#include "sound/database_edits.h"
#include "sound/sound_library.h"

#include <string>
#include <string_view>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Counted in bytes of UTF-8, not in characters: 128 two-byte letters make 256 bytes and are
// refused.
constexpr std::size_t kMaxNameBytes = 255;

[[noreturn]] void database_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Sound database not found.");
}

/// The id of a database in service, from the path.
std::int64_t database_id(SoundLibrary& library, const Request& request) {
    const std::int64_t id = request.param_int("id");
    // The id must be positive and in service, so a database already taken out by a removal answers
    // 404 here.
    if (id <= 0 || !library.database(id)) {
        database_not_found();
    }
    return id;
}

/// The trimmed new name; a blank or overlong one is refused.
std::string new_name(const Request& request) {
    const json body = request.json();
    require_object(body);
    const std::string name = required_member(body, "name", JsonKind::String).get<std::string>();
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto begin = name.find_first_not_of(kSpace);
    // Nothing but spaces, or an empty string, has no first character outside kSpace.
    if (begin == std::string::npos) {
        throw ValidationError("The name cannot be empty.", json::array({"body", "name"}),
                              "value_error");
    }
    // For "  Kick " begin is 2 and the last letter is at 5, so the length is 5 - 2 + 1 = 4. The
    // last position exists because begin was found.
    std::string trimmed = name.substr(begin, name.find_last_not_of(kSpace) - begin + 1);
    // Measured after trimming, so spaces around the name do not count towards the limit.
    if (trimmed.size() > kMaxNameBytes) {
        throw ValidationError("The name is too long.", json::array({"body", "name"}),
                              "value_error");
    }
    return trimmed;
}

json rename_database(SoundLibrary& library, const Request& request) {
    const std::int64_t id = database_id(library, request);
    const std::string name = new_name(request);
    const auto outcome =
        library.store().with([&](Database& db) { return rename_sound_database(db, id, name); });
    // The store has the last word on the id and the name. Missing needs no break, as
    // database_not_found() does not return.
    switch (outcome) {
    case DatabaseRename::Missing:
        database_not_found();
    case DatabaseRename::NameTaken:
        throw ApiError(http::status::conflict, "already_exists",
                       "A database named \"" + name + "\" already exists.");
    case DatabaseRename::Renamed:
        break;
    }
    library.note_database_renamed(id, name);
    return {{"database", {{"id", id}, {"name", name}}}};
}

// Takes effect in an order that matters: service, store, then the notices to the library and its
// folders, which must not go out for a removal that failed.
json remove_database(SoundLibrary& library, const Request& request) {
    const std::int64_t id = database_id(library, request);
    // Out of service first, so that its indexing stops and no search lists it meanwhile.
    if (!library.take_out_of_service(id)) {
        database_not_found();
    }
    try {
        library.store().with([&](Database& db) { remove_sound_database(db, id); });
    } catch (...) {
        // The rows could not be removed, so the database is listed again and the caller gets the
        // original error.
        library.return_to_service(id);
        throw;
    }
    library.note_index_changed();
    library.folders().forget_database(id);
    return {{"ok", true}};
}

} // namespace

void register_sound_database_routes(Router& router, std::shared_ptr<SoundLibrary> library) {
    router.add(http::verb::put, "/sound-library/databases/{id}", [library](const Request& request) {
        return json_response(rename_database(*library, request));
    });
    router.add(http::verb::delete_, "/sound-library/databases/{id}",
               [library](const Request& request) {
                   return json_response(remove_database(*library, request));
               });
}

} // namespace quillarby::sidecar
