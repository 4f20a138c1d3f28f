#include "chat/chat_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

// `folder_id` points into the sidebar's folders, which arrive with the asset tables; the asset
// routes clear it when a folder goes, so no foreign key ties the two families together.
constexpr std::array kChatSchemaMigrations = {
    Migration{"chat-0001-chats-messages",
              "CREATE TABLE chats ("
              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " title TEXT,"
              " folder_id INTEGER,"
              " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
              " updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
              " last_opened_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"
              ");"
              "CREATE TABLE chat_messages ("
              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " chat_id INTEGER NOT NULL REFERENCES chats(id) ON DELETE CASCADE,"
              " role TEXT NOT NULL CHECK (role IN ('user', 'assistant')),"
              " message TEXT NOT NULL,"
              " metadata_json TEXT NOT NULL DEFAULT '{}',"
              " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"
              ");"
              "CREATE INDEX chat_messages_by_chat ON chat_messages (chat_id, id);"},
};

} // namespace

std::span<const Migration> chat_schema_migrations() {
    return kChatSchemaMigrations;
}

} // namespace quillarby::sidecar
