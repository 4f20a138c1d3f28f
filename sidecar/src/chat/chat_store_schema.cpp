#include "chat/chat_store_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

// Rows keep an INTEGER PRIMARY KEY for their order (a VACUUM may renumber plain rowids); the
// text ids the pages see are unique beside it. A composition's head names one of its revisions.
constexpr std::array kChatStoreSchemaMigrations = {
    Migration{"chat-store-0001-workflows-compositions-presets",
              "CREATE TABLE chat_workflows ("
              " chat_id INTEGER PRIMARY KEY REFERENCES chats(id) ON DELETE CASCADE,"
              " workflow_json TEXT NOT NULL"
              ");"
              "CREATE TABLE chat_compositions ("
              " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
              " id TEXT NOT NULL UNIQUE,"
              " chat_id INTEGER NOT NULL REFERENCES chats(id) ON DELETE CASCADE,"
              " head_revision_id TEXT NOT NULL,"
              " fields_json TEXT NOT NULL DEFAULT '{}',"
              " created_at REAL NOT NULL,"
              " updated_at REAL NOT NULL"
              ");"
              "CREATE INDEX chat_compositions_by_chat ON chat_compositions (chat_id, seq);"
              "CREATE TABLE chat_composition_revisions ("
              " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
              " id TEXT NOT NULL UNIQUE,"
              " composition_id TEXT NOT NULL REFERENCES chat_compositions(id) ON DELETE CASCADE,"
              " revision INTEGER NOT NULL,"
              " clips_json TEXT NOT NULL,"
              " operation_json TEXT NOT NULL DEFAULT '{}',"
              " created_at REAL NOT NULL,"
              " UNIQUE (composition_id, revision)"
              ");"
              "CREATE TABLE chat_skill_profile_revisions ("
              " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
              " id TEXT NOT NULL UNIQUE,"
              " skill_id TEXT NOT NULL,"
              " base_version_id TEXT NOT NULL,"
              " preset_id TEXT NOT NULL,"
              " preset_name TEXT NOT NULL,"
              " prompt_preset TEXT NOT NULL,"
              " default_parameters_json TEXT NOT NULL DEFAULT '{}',"
              " resolver_version INTEGER NOT NULL"
              ");"
              "CREATE INDEX chat_skill_profiles_by_preset"
              " ON chat_skill_profile_revisions (skill_id, preset_id, seq);"},
    // A revision may carry its own timeline lead (an edit that re-based the clips lowers it, and
    // undo must bring the old lead back with the old starts); NULL keeps the composition's.
    Migration{"chat-store-0002-revision-timeline-lead",
              "ALTER TABLE chat_composition_revisions ADD COLUMN timeline_lead_ms REAL;"},
};

} // namespace

std::span<const Migration> chat_store_migrations() {
    return kChatStoreSchemaMigrations;
}

} // namespace quillarby::sidecar
