/*
 * Keeps the preferences in one database row and the key's mask in a file, tied together by a
 * version number in the row. Construction first settles what an interrupted save left behind; view
 * and save can only be called after that. A save merges the sections inside a transaction, stages
 * a new mask before the commit and moves it into place afterwards, so the committed version
 * decides whether a staged file counts. Both answers are built from the row and a fresh read of
 * the key file.
 */
#include "settings/preferences_store.h"

#include "http/json_body.h"
#include "http/response.h"
#include "settings/shortcut_config_file.h"

#include <csignal>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

struct StoredPreferences {
    json document = json::object();
    bool deletion_pending = false;
    /// The version of the last key set; its staged file is the key.
    std::uint64_t key_version = 0;
};

// Answers defaults when the row does not exist yet. A document that is not a JSON object is
// replaced by an empty one, but the deletion flag and key version are still taken, because the
// handling of the key file depends on them.
StoredPreferences load(Database& db) {
    auto select = db.prepare("SELECT document, api_key_deletion_pending, api_key_version"
                             " FROM user_preferences WHERE id = 1");
    StoredPreferences stored;
    if (!select.step())
        return stored;
    auto document = read_json(select.column_text(0));
    if (auto* object = std::get_if<json>(&document); object != nullptr && object->is_object())
        stored.document = std::move(*object);
    stored.deletion_pending = select.column_int64(1) != 0;
    stored.key_version = static_cast<std::uint64_t>(select.column_int64(2));
    return stored;
}

void save_row(Database& db, const StoredPreferences& stored) {
    db.prepare("INSERT INTO user_preferences"
               " (id, document, api_key_deletion_pending, api_key_version) VALUES (1, ?1, ?2, ?3)"
               " ON CONFLICT (id) DO UPDATE SET document = excluded.document,"
               " api_key_deletion_pending = excluded.api_key_deletion_pending,"
               " api_key_version = excluded.api_key_version")
        .bind(1, stored.document.dump())
        .bind(2, stored.deletion_pending ? 1 : 0)
        .bind(3, static_cast<std::int64_t>(stored.key_version))
        .run();
}

void set_deletion_pending(Database& db, bool pending) {
    db.prepare("UPDATE user_preferences SET api_key_deletion_pending = ?1 WHERE id = 1")
        .bind(1, pending ? 1 : 0)
        .run();
}

} // namespace

PreferencesStore::PreferencesStore(Store& store, ApiKeyFile keys, SaveStepHook hook,
                                   PreferencesFiles files)
    : store_(store), keys_(std::move(keys)), hook_(std::move(hook)), files_(std::move(files)) {
    reconcile();
}

void PreferencesStore::step(std::string_view name) const {
    if (hook_)
        hook_(name);
}

void PreferencesStore::reconcile() {
    store_.with([&](Database& db) {
        const StoredPreferences stored = load(db);
        // With version 3 committed, a leftover staged key 4 belongs to a save that never committed
        // and is dropped, while a staged key 3 only lacked its rename and gets it here.
        if (keys_.discard_staged_except(stored.key_version)) {
            try {
                keys_.commit_staged(stored.key_version);
            } catch (const std::system_error& error) {
                // The staged key stays, to be put in place at the next start.
                std::cerr << "quillarby-sidecar: " << error.what() << std::endl;
            }
        }
        // The flag falls only after the file is gone, so a failed removal is tried again at the
        // next start.
        if (stored.deletion_pending && keys_.remove())
            set_deletion_pending(db, false);
        // Earlier releases kept the key itself: keep only its mask from now on.
        if (const auto kept = keys_.read(); kept && *kept != mask_api_key(*kept)) {
            try {
                // Staged under the version already committed, so the row needs no change: if the
                // process ends before the rename, the next start finds a matching staged file and
                // finishes.
                keys_.stage(mask_api_key(*kept), stored.key_version);
                keys_.commit_staged(stored.key_version);
            } catch (const std::system_error& error) {
                std::cerr << "quillarby-sidecar: " << error.what() << std::endl;
            }
        }
    });
}

json PreferencesStore::view() {
    return store_.with([&](Database& db) {
        const StoredPreferences stored = load(db);
        return preferences_view(stored.document, {keys_.read(), stored.deletion_pending});
    });
}

json PreferencesStore::save(const PreferencesSave& change) {
    if (!files_.fail_next_save_flag.empty()) {
        std::error_code ignored;
        // remove answers true only when a file was there, so the switch fires once; if deleting it
        // fails, the save goes on as usual.
        if (std::filesystem::remove(files_.fail_next_save_flag, ignored))
            throw ApiError(http::status::internal_server_error, "save_failed",
                           "The preferences could not be saved (test switch).");
    }
    return store_.with([&](Database& db) {
        StoredPreferences stored;
        {
            Transaction transaction(db);
            stored = load(db);
            stored.document = merge_preferences(std::move(stored.document), change.sections);
            if (change.api_key.kind == ApiKeyChange::Kind::Set) {
                // From version 3 the new mask is staged as 4, and 4 counts only once the row holds
                // it. Clearing the flag calls off an earlier deletion, which would otherwise
                // remove the new key at the next start.
                stored.key_version += 1;
                stored.deletion_pending = false;
                keys_.stage(mask_api_key(change.api_key.value), stored.key_version);
                step("key-staged");
            } else if (change.api_key.kind == ApiKeyChange::Kind::Delete) {
                stored.deletion_pending = true;
            }
            try {
                save_row(db, stored);
                // Last before the commit: a file that cannot be written fails the whole save.
                if (!files_.shortcut_config.empty() && stored.document.contains("shortcuts"))
                    write_shortcut_config(files_.shortcut_config, stored.document["shortcuts"]);
                transaction.commit();
            } catch (...) {
                // No version is spared here, so the staged file goes too; the key file still holds
                // the previous key.
                if (change.api_key.kind == ApiKeyChange::Kind::Set)
                    keys_.discard_staged_except(std::nullopt);
                throw;
            }
        }
        if (change.api_key.kind == ApiKeyChange::Kind::Set) {
            step("document-committed");
            keys_.commit_staged(stored.key_version);
        } else if (change.api_key.kind == ApiKeyChange::Kind::Delete) {
            step("deletion-committed");
            // Left pending (the key disabled) when the file cannot be removed yet.
            if (keys_.remove()) {
                stored.deletion_pending = false;
                set_deletion_pending(db, false);
            }
        }
        return preferences_view(stored.document, {keys_.read(), stored.deletion_pending});
    });
}

SaveStepHook crash_at_step(std::string step) {
    return [step = std::move(step)](std::string_view reached) {
        // SIGKILL cannot be caught, so no destructor or handler tidies up and the next start meets
        // the files exactly as this step left them.
        if (reached == step)
            ::kill(::getpid(), SIGKILL);
    };
}

} // namespace quillarby::sidecar
