/*
 * Keeps chats, playlists and folders in SQLite together with their pins and sidebar order, and
 * hands them out as JSON. Changes to names follow one path: trim and check the name, open a
 * Transaction, require the rows referred to, then write and commit; a failed check throws before
 * the commit. Folder and playlist names are also compared with their neighbours on the way. Pins
 * and sidebar places refer to an item by kind name and id, so deleting an item clears both and
 * moving it clears its place. A NULL container stands for the top level.
 */
#include "assets/asset_store.h"

#include "http/response.h"
#include "http/validation.h"

#include <array>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Counts UTF-8 bytes after trimming, not characters: 128 two-byte letters make 256 bytes and are
// refused.
constexpr std::size_t kMaxNameBytes = 255;
// An SQL expression that is spliced into statements; bound as a parameter it would be stored as
// this very text. It yields UTC with milliseconds, in a form whose text order is also its time
// order.
constexpr std::string_view kNow = "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";

// Ties a kind to its table and to the text of its not-found error. The name doubles as the
// item_type stored with pins and sidebar places, so changing one would cut existing rows off from
// their items.
struct KindTable {
    AssetKind kind;
    std::string_view name;
    std::string_view table;
    std::string_view missing;
};

constexpr std::array kKinds = {
    KindTable{AssetKind::Chat, "chat", "chats", "Chat not found."},
    KindTable{AssetKind::Playlist, "playlist", "asset_playlists", "Playlist not found."},
    KindTable{AssetKind::Folder, "folder", "asset_folders", "Folder not found."},
};

const KindTable& table_of(AssetKind kind) {
    for (const auto& entry : kKinds) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    // Reached only by a kind without an entry, which would then be handled as a chat; a new
    // AssetKind therefore needs its own entry in kKinds.
    return kKinds.front();
}

// Keeps SQL NULL apart from an empty text, so a chat without a title is sent as null and not as
// "".
json text_or_null(const Statement& row, int column) {
    return row.is_null(column) ? json(nullptr) : json(row.column_text(column));
}

json id_or_null(const Statement& row, int column) {
    return row.is_null(column) ? json(nullptr) : json(row.column_int64(column));
}

/// The trimmed name; a blank or overlong one is refused as the named field.
std::string checked_name(std::string_view name, std::string_view field) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto begin = name.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) {
        throw ValidationError("The name cannot be empty.", json::array({"body", field}),
                              "value_error");
    }
    const auto end = name.find_last_not_of(kSpace);
    // For "  Rain \n" begin is 2 and end is 5, so 5 - 2 + 1 = 4 bytes are kept: "Rain".
    std::string trimmed(name.substr(begin, end - begin + 1));
    if (trimmed.size() > kMaxNameBytes) {
        throw ValidationError("The name is too long.", json::array({"body", field}), "value_error");
    }
    return trimmed;
}

bool exists(Database& db, AssetKind kind, std::int64_t id) {
    // SQLite cannot bind a table name as a parameter, so it is concatenated; it comes from the
    // literals in kKinds, while the id is bound.
    auto select =
        db.prepare("SELECT 1 FROM " + std::string(table_of(kind).table) + " WHERE id = ?");
    select.bind(1, id);
    return select.step();
}

// Turns a missing row into a 404 with the kind's own message. Callers run it inside their
// transaction and before their first write, so the check and the change see the same data.
void require(Database& db, AssetKind kind, std::int64_t id) {
    if (!exists(db, kind, id)) {
        throw ApiError(http::status::not_found, "not_found", std::string(table_of(kind).missing));
    }
}

// No folder id means the top level, which needs no row and so passes.
void require_folder(Database& db, const std::optional<std::int64_t>& folder_id) {
    if (folder_id) {
        require(db, AssetKind::Folder, *folder_id);
    }
}

[[noreturn]] void name_taken(std::string_view what, std::string_view name) {
    throw ApiError(http::status::conflict, "already_exists",
                   std::string(what) + " named \"" + std::string(name) + "\" already exists.");
}

/// Names are unique among the folders or playlists of one container, in any letter case.
bool name_in_use(Database& db, std::string_view table, std::string_view container_column,
                 const std::optional<std::int64_t>& container, std::string_view name,
                 std::int64_t except_id) {
    // IS rather than = matters here: with NULL bound for the top level, "= NULL" would match no
    // row and duplicates there would go unnoticed. Excluding except_id lets an item keep its own
    // name or change only its case, such as "rain" to "Rain". Creators pass 0, which excludes
    // nothing because SQLite hands out rowids from 1.
    auto select = db.prepare("SELECT 1 FROM " + std::string(table) + " WHERE " +
                             std::string(container_column) + " IS ? AND lower(name) = lower(?)" +
                             " AND id != ?");
    if (container) {
        select.bind(1, *container);
    } else {
        select.bind(1, nullptr);
    }
    select.bind(2, name).bind(3, except_id);
    return select.step();
}

// For items that are going away: item_list reads these tables without looking at the items
// themselves, so a row left behind would still be listed.
void forget_item(Database& db, AssetKind kind, std::int64_t id) {
    for (const std::string_view table : {"asset_pins", "asset_sidebar_order"}) {
        db.prepare("DELETE FROM " + std::string(table) + " WHERE item_type = ? AND item_id = ?")
            .bind(1, asset_kind_name(kind))
            .bind(2, id)
            .run();
    }
}

/// An item that changes container starts at the end of its new one.
void forget_order(Database& db, AssetKind kind, std::int64_t id) {
    db.prepare("DELETE FROM asset_sidebar_order WHERE item_type = ? AND item_id = ?")
        .bind(1, asset_kind_name(kind))
        .bind(2, id)
        .run();
}

/// Deletes a chat or playlist row together with its pin and sidebar place.
void delete_item(Database& db, AssetKind kind, std::int64_t id) {
    // One transaction covers the row, its pin and its place, so other connections never see the
    // item gone with its pin still there.
    Transaction transaction(db);
    require(db, kind, id);
    db.prepare("DELETE FROM " + std::string(table_of(kind).table) + " WHERE id = ?")
        .bind(1, id)
        .run();
    forget_item(db, kind, id);
    transaction.commit();
}

// Changing a playlist's sounds does not write to its own row, so the time of change is stamped
// separately.
void touch_playlist(Database& db, std::int64_t playlist_id) {
    db.prepare("UPDATE asset_playlists SET updated_at = " + std::string(kNow) + " WHERE id = ?")
        .bind(1, playlist_id)
        .run();
}

// Answers nothing both for an item at the top level and for an id that has no row. Callers run
// require() first, which leaves the top level as the only meaning.
std::optional<std::int64_t> container_of(Database& db, std::string_view table,
                                         std::string_view column, std::int64_t id) {
    auto select = db.prepare("SELECT " + std::string(column) + " FROM " + std::string(table) +
                             " WHERE id = ?");
    select.bind(1, id);
    if (!select.step() || select.is_null(0)) {
        return std::nullopt;
    }
    return select.column_int64(0);
}

void bind_optional(Statement& statement, int index, const std::optional<std::int64_t>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index, nullptr);
    }
}

// Expects the id of an existing row, since the result of step() is not looked at; the callers pass
// an id just inserted or just listed.
json folder_record(Database& db, std::int64_t id) {
    auto select = db.prepare(
        "SELECT id, name, parent_id, updated_at, created_at FROM asset_folders WHERE id = ?");
    select.bind(1, id);
    select.step();
    return {{"id", select.column_int64(0)},
            {"name", select.column_text(1)},
            {"parent_id", id_or_null(select, 2)},
            {"updated_at", select.column_text(3)},
            {"created_at", select.column_text(4)}};
}

json playlist_record(const Statement& row) {
    return {{"id", row.column_int64(0)},
            {"name", row.column_text(1)},
            {"folder_id", id_or_null(row, 2)},
            {"updated_at", row.column_text(3)},
            {"created_at", row.column_text(4)}};
}

json playlist_record(Database& db, std::int64_t id) {
    auto select = db.prepare("SELECT id, name, folder_id, updated_at, created_at"
                             " FROM asset_playlists WHERE id = ?");
    select.bind(1, id);
    select.step();
    return playlist_record(select);
}

json item_list(Database& db, std::string_view table) {
    json items = json::array();
    // Positions may repeat, because save_sidebar_order numbers each list it is given from 0; rowid
    // then settles the order among equals.
    auto select = db.prepare("SELECT item_type, item_id FROM " + std::string(table) +
                             " ORDER BY position, rowid");
    while (select.step()) {
        items.push_back(
            {{"item_type", select.column_text(0)}, {"item_id", select.column_int64(1)}});
    }
    return items;
}

} // namespace

// The match is exact, so "Chat" or "chats" gives nothing; only the names in kKinds are known.
std::optional<AssetKind> asset_kind_of(std::string_view text) {
    for (const auto& entry : kKinds) {
        if (entry.name == text) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

std::string_view asset_kind_name(AssetKind kind) {
    return table_of(kind).name;
}

json assets_summary(Database& db) {
    json chats = json::array();
    // Most recently updated chats come first, and the id breaks ties so that equal times still
    // give a fixed order.
    auto chat_rows = db.prepare("SELECT c.id, c.title,"
                                " (SELECT count(*) FROM chat_messages m WHERE m.chat_id = c.id),"
                                " c.folder_id, c.last_opened_at, c.updated_at, c.created_at"
                                " FROM chats c ORDER BY c.updated_at DESC, c.id DESC");
    while (chat_rows.step()) {
        chats.push_back({{"id", chat_rows.column_int64(0)},
                         {"title", text_or_null(chat_rows, 1)},
                         {"message_count", chat_rows.column_int64(2)},
                         {"folder_id", id_or_null(chat_rows, 3)},
                         {"last_opened_at", text_or_null(chat_rows, 4)},
                         {"updated_at", text_or_null(chat_rows, 5)},
                         {"created_at", text_or_null(chat_rows, 6)}});
    }
    json playlists = json::array();
    auto playlist_rows = db.prepare("SELECT id, name, folder_id, updated_at, created_at"
                                    " FROM asset_playlists ORDER BY id");
    while (playlist_rows.step()) {
        playlists.push_back(playlist_record(playlist_rows));
    }
    json folders = json::array();
    auto folder_rows = db.prepare("SELECT id FROM asset_folders ORDER BY id");
    std::vector<std::int64_t> folder_ids;
    while (folder_rows.step()) {
        folder_ids.push_back(folder_rows.column_int64(0));
    }
    // folder_record reads each folder again by id, at the cost of one query per folder, but keeps
    // the record's shape in one place for this list and for create_folder.
    for (const auto id : folder_ids) {
        folders.push_back(folder_record(db, id));
    }
    return {{"chats", std::move(chats)},
            {"playlists", std::move(playlists)},
            {"folders", std::move(folders)},
            {"pins", item_list(db, "asset_pins")},
            {"sidebar_order", item_list(db, "asset_sidebar_order")}};
}

json create_folder(Database& db, std::string_view name) {
    const std::string checked = checked_name(name, "name");
    Transaction transaction(db);
    // The insert below names no parent, so the new name is compared with the top-level folders.
    if (name_in_use(db, "asset_folders", "parent_id", std::nullopt, checked, 0)) {
        name_taken("A folder", checked);
    }
    db.prepare("INSERT INTO asset_folders (name) VALUES (?)").bind(1, checked).run();
    // Must be read before anything else is inserted on this connection, as it tells only the
    // latest insert's id.
    const auto id = db.last_insert_rowid();
    json record = folder_record(db, id);
    transaction.commit();
    return record;
}

void rename_folder(Database& db, std::int64_t id, std::string_view name) {
    const std::string checked = checked_name(name, "name");
    Transaction transaction(db);
    require(db, AssetKind::Folder, id);
    // A rename stays in its container, so only the folder's siblings can clash: "Foley" may exist
    // once under each parent.
    const auto parent = container_of(db, "asset_folders", "parent_id", id);
    if (name_in_use(db, "asset_folders", "parent_id", parent, checked, id)) {
        name_taken("A folder", checked);
    }
    db.prepare("UPDATE asset_folders SET name = ?, updated_at = " + std::string(kNow) +
               " WHERE id = ?")
        .bind(1, checked)
        .bind(2, id)
        .run();
    transaction.commit();
}

void delete_folder(Database& db, std::int64_t id) {
    Transaction transaction(db);
    require(db, AssetKind::Folder, id);
    // What the folder held keeps its pins but goes to the end of the top level.
    const std::array<std::pair<AssetKind, std::string>, 3> contents = {{
        {AssetKind::Chat, "SELECT id FROM chats WHERE folder_id = ?"},
        {AssetKind::Playlist, "SELECT id FROM asset_playlists WHERE folder_id = ?"},
        {AssetKind::Folder, "SELECT id FROM asset_folders WHERE parent_id = ?"},
    }};
    // The ids are gathered while the links to the folder still exist; once it is deleted, nothing
    // would tell what it held. Only direct contents are taken, so items inside a sub-folder keep
    // their places there.
    for (const auto& [kind, sql] : contents) {
        std::vector<std::int64_t> held;
        auto select = db.prepare(sql);
        select.bind(1, id);
        while (select.step()) {
            held.push_back(select.column_int64(0));
        }
        for (const auto item : held) {
            forget_order(db, kind, item);
        }
    }
    // Chats are detached before the folder's row goes, so none is left naming a deleted folder.
    // Their updated_at is not written, which keeps them where they were in the summary's order.
    db.prepare("UPDATE chats SET folder_id = NULL WHERE folder_id = ?").bind(1, id).run();
    db.prepare("DELETE FROM asset_folders WHERE id = ?").bind(1, id).run();
    forget_item(db, AssetKind::Folder, id);
    transaction.commit();
}

json create_playlist(Database& db, std::string_view name, std::optional<std::int64_t> folder_id) {
    const std::string checked = checked_name(name, "name");
    Transaction transaction(db);
    // Checked ahead of the name, so an unknown folder is answered with 404 rather than found empty
    // of clashes.
    require_folder(db, folder_id);
    if (name_in_use(db, "asset_playlists", "folder_id", folder_id, checked, 0)) {
        name_taken("A playlist", checked);
    }
    auto insert = db.prepare("INSERT INTO asset_playlists (name, folder_id) VALUES (?, ?)");
    insert.bind(1, checked);
    bind_optional(insert, 2, folder_id);
    insert.run();
    json record = playlist_record(db, db.last_insert_rowid());
    transaction.commit();
    return record;
}

void update_playlist(Database& db, std::int64_t id, const PlaylistChange& change) {
    // A bad name is refused before the transaction opens; an absent one stays empty and means that
    // the stored name is kept.
    const std::optional<std::string> name =
        change.name ? std::optional(checked_name(*change.name, "name")) : std::nullopt;
    Transaction transaction(db);
    require(db, AssetKind::Playlist, id);
    const auto current_folder = container_of(db, "asset_playlists", "folder_id", id);
    // An absent folder_id in the change keeps the playlist where it is.
    const auto folder = change.folder_id ? *change.folder_id : current_folder;
    require_folder(db, folder);
    auto current = db.prepare("SELECT name FROM asset_playlists WHERE id = ?");
    current.bind(1, id);
    current.step();
    const std::string final_name = name ? *name : current.column_text(0);
    // The final name is checked against the final folder, so a move alone can clash too: moving
    // "Rain" into a folder that holds "rain" is refused although no name was changed.
    if (name_in_use(db, "asset_playlists", "folder_id", folder, final_name, id)) {
        name_taken("A playlist", final_name);
    }
    auto update = db.prepare("UPDATE asset_playlists SET name = ?, folder_id = ?, updated_at = " +
                             std::string(kNow) + " WHERE id = ?");
    update.bind(1, final_name);
    bind_optional(update, 2, folder);
    update.bind(3, id);
    update.run();
    // A plain rename keeps the sidebar place; only a real change of folder drops it, because the
    // old position was counted among other neighbours.
    if (folder != current_folder) {
        forget_order(db, AssetKind::Playlist, id);
    }
    transaction.commit();
}

void delete_playlist(Database& db, std::int64_t id) {
    delete_item(db, AssetKind::Playlist, id);
}

void add_playlist_audio(Database& db, std::int64_t playlist_id, std::int64_t asset_id) {
    Transaction transaction(db);
    require(db, AssetKind::Playlist, playlist_id);
    auto sound = db.prepare("SELECT 1 FROM sound_assets WHERE id = ?");
    sound.bind(1, asset_id);
    if (!sound.step()) {
        throw ApiError(http::status::not_found, "not_found", "Sound not found.");
    }
    // OR IGNORE skips a row that would break a uniqueness constraint instead of failing. The
    // playlist is stamped as changed even then.
    db.prepare("INSERT OR IGNORE INTO asset_playlist_audio (playlist_id, asset_id) VALUES (?, ?)")
        .bind(1, playlist_id)
        .bind(2, asset_id)
        .run();
    touch_playlist(db, playlist_id);
    transaction.commit();
}

void remove_playlist_audio(Database& db, std::int64_t playlist_id, std::int64_t asset_id) {
    Transaction transaction(db);
    require(db, AssetKind::Playlist, playlist_id);
    // Removing a sound that the playlist does not hold deletes nothing and is no error; the
    // playlist is still stamped.
    db.prepare("DELETE FROM asset_playlist_audio WHERE playlist_id = ? AND asset_id = ?")
        .bind(1, playlist_id)
        .bind(2, asset_id)
        .run();
    touch_playlist(db, playlist_id);
    transaction.commit();
}

void update_chat(Database& db, std::int64_t id, const ChatChange& change) {
    const std::optional<std::string> title =
        change.title ? std::optional(checked_name(*change.title, "title")) : std::nullopt;
    Transaction transaction(db);
    require(db, AssetKind::Chat, id);
    // Unlike folder and playlist names, titles are not compared with others, so two chats may
    // share one. A new title stamps updated_at and so moves the chat up in the summary.
    if (title) {
        db.prepare("UPDATE chats SET title = ?, updated_at = " + std::string(kNow) +
                   " WHERE id = ?")
            .bind(1, *title)
            .bind(2, id)
            .run();
    }
    if (change.folder_id) {
        const auto folder = *change.folder_id;
        require_folder(db, folder);
        // Two empty values compare equal, so a chat already at the top level counts as unmoved.
        // Sending the current folder again thus leaves its sidebar place alone. A real move does
        // not touch updated_at.
        if (folder != container_of(db, "chats", "folder_id", id)) {
            auto move = db.prepare("UPDATE chats SET folder_id = ? WHERE id = ?");
            bind_optional(move, 1, folder);
            move.bind(2, id);
            move.run();
            forget_order(db, AssetKind::Chat, id);
        }
    }
    transaction.commit();
}

void delete_chat(Database& db, std::int64_t id) {
    delete_item(db, AssetKind::Chat, id);
}

void pin_item(Database& db, AssetRef item) {
    Transaction transaction(db);
    require(db, item.kind, item.id);
    // A new pin goes last: with positions 0, 1 and 4 it gets 5. In an empty table max() is NULL,
    // and coalesce turns that into 0.
    db.prepare("INSERT OR IGNORE INTO asset_pins (item_type, item_id, position)"
               " VALUES (?, ?, (SELECT coalesce(max(position) + 1, 0) FROM asset_pins))")
        .bind(1, asset_kind_name(item.kind))
        .bind(2, item.id)
        .run();
    transaction.commit();
}

void unpin_item(Database& db, AssetRef item) {
    // A single statement needs no transaction around it. The item is not required to exist, so
    // unpinning twice has the same result as once.
    db.prepare("DELETE FROM asset_pins WHERE item_type = ? AND item_id = ?")
        .bind(1, asset_kind_name(item.kind))
        .bind(2, item.id)
        .run();
}

// Writes positions only for the items given; all others keep theirs. The parent is checked but not
// stored, since an item's container is kept in its own row.
void save_sidebar_order(Database& db, std::optional<std::int64_t> parent_id,
                        const std::vector<AssetRef>& items) {
    Transaction transaction(db);
    require_folder(db, parent_id);
    auto upsert = db.prepare("INSERT INTO asset_sidebar_order (item_type, item_id, position)"
                             " VALUES (?, ?, ?) ON CONFLICT (item_type, item_id)"
                             " DO UPDATE SET position = excluded.position");
    std::int64_t position = 0;
    for (const auto& item : items) {
        // An item deleted since the list was made is passed over without using up a number: for a
        // chat, a deleted playlist and a folder, the chat gets 0 and the folder 1.
        if (!exists(db, item.kind, item.id)) {
            continue;
        }
        // SQLite refuses new bindings on a statement that has been stepped until it is reset, and
        // this one is reused for each item.
        upsert.reset();
        upsert.bind(1, asset_kind_name(item.kind)).bind(2, item.id).bind(3, position++);
        upsert.run();
    }
    transaction.commit();
}

} // namespace quillarby::sidecar
