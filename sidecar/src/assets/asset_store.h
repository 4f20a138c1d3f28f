#pragma once
// The sidebar's assets in the database: the summary the pages draw the tree from, and every
// change to folders, playlists (and their sounds), chats, pins and the user's order. Failures
// the page should see are thrown as ApiError ("already exists" for a taken name, not found for
// a missing item); each change runs in one transaction.

#include "store/database.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

enum class AssetKind { Chat, Playlist, Folder };

/// "chat", "playlist" or "folder"; anything else is nothing.
std::optional<AssetKind> asset_kind_of(std::string_view text);
std::string_view asset_kind_name(AssetKind kind);

struct AssetRef {
    AssetKind kind;
    std::int64_t id;
};

/// A key that may be absent, or present with null or a value.
template <class T> using Patch = std::optional<std::optional<T>>;

struct PlaylistChange {
    std::optional<std::string> name;
    Patch<std::int64_t> folder_id;
};

struct ChatChange {
    std::optional<std::string> title;
    Patch<std::int64_t> folder_id;
};

/// {chats, playlists, folders, pins, sidebar_order} in snake_case.
nlohmann::json assets_summary(Database& db);

/// The new folder's record. Names are trimmed; a blank one is refused.
nlohmann::json create_folder(Database& db, std::string_view name);
void rename_folder(Database& db, std::int64_t id, std::string_view name);
/// Its chats, playlists and subfolders move to the top level.
void delete_folder(Database& db, std::int64_t id);

nlohmann::json create_playlist(Database& db, std::string_view name,
                               std::optional<std::int64_t> folder_id);
void update_playlist(Database& db, std::int64_t id, const PlaylistChange& change);
void delete_playlist(Database& db, std::int64_t id);
/// Adding a sound that is already there changes nothing.
void add_playlist_audio(Database& db, std::int64_t playlist_id, std::int64_t asset_id);
void remove_playlist_audio(Database& db, std::int64_t playlist_id, std::int64_t asset_id);

void update_chat(Database& db, std::int64_t id, const ChatChange& change);
void delete_chat(Database& db, std::int64_t id);

/// A new pin goes last; pinning a pinned item keeps its place.
void pin_item(Database& db, AssetRef item);
void unpin_item(Database& db, AssetRef item);

/// Stores the full order of one container (a folder, or the top level when `parent_id` is
/// empty). Items that no longer exist are passed over.
void save_sidebar_order(Database& db, std::optional<std::int64_t> parent_id,
                        const std::vector<AssetRef>& items);

} // namespace quillarby::sidecar
