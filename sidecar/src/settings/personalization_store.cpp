/*
 * Keeps one settings row plus the choices, layouts and import markers that belong to its profile
 * id. The public methods start from load_or_create, so even a plain read creates the row on first
 * use. Imports enter through commit_import, tagged with their key so that a later import of the
 * same key can replace them, and export_file turns the held rows back into a learning file.
 * Statistics are not stored: view_of recomputes them from the choices whenever a view is answered.
 */
#include "settings/personalization_store.h"

#include "personalization/sound_matching.h"
#include "security/token.h"
#include "sound/index_store.h"

#include <algorithm>
#include <array>
#include <string>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Choices and layouts carry import_key so one import can be removed as a unit. The imports table
// records the key by itself, so a file that brought no choices or layouts still counts as
// imported. A NULL size means the size is not known.
constexpr std::array kPersonalizationMigrations = {
    Migration{"personalization-0001-settings", "CREATE TABLE personalization_settings ("
                                               " id INTEGER PRIMARY KEY CHECK (id = 1),"
                                               " enabled INTEGER NOT NULL,"
                                               " profile_id TEXT NOT NULL);"},
    Migration{"personalization-0002-choices", "CREATE TABLE personalization_choices ("
                                              " id INTEGER PRIMARY KEY,"
                                              " profile_id TEXT NOT NULL,"
                                              " import_key TEXT NOT NULL,"
                                              " path TEXT NOT NULL,"
                                              " name TEXT NOT NULL,"
                                              " size INTEGER,"
                                              " weight REAL NOT NULL,"
                                              " tags_json TEXT NOT NULL);"
                                              "CREATE TABLE personalization_layouts ("
                                              " id INTEGER PRIMARY KEY,"
                                              " profile_id TEXT NOT NULL,"
                                              " import_key TEXT NOT NULL,"
                                              " layout_json TEXT NOT NULL);"
                                              "CREATE TABLE personalization_imports ("
                                              " profile_id TEXT NOT NULL,"
                                              " import_key TEXT NOT NULL,"
                                              " PRIMARY KEY (profile_id, import_key));"},
};

/// Weighted choices at which the preference sample counts as sufficient.
constexpr double kSufficientSelections = 50.0;
/// The share of candidates the ranking keeps for exploring while the profile is young.
constexpr double kYoungExploration = 0.3;
// The share reached in a straight line once the sample counts as sufficient.
constexpr double kMatureExploration = 0.1;

struct Settings {
    bool enabled = true;
    std::string profile_id;
};

// The stored row, created (learning on, a new profile id) on first use.
Settings load_or_create(Database& db) {
    auto select =
        db.prepare("SELECT enabled, profile_id FROM personalization_settings WHERE id = 1");
    if (select.step())
        return {select.column_int64(0) != 0, select.column_text(1)};
    // The new id is stored before it is returned, so later calls read the same one and rows saved
    // under it stay reachable.
    Settings created{true, "profile-" + generate_token().substr(0, 16)};
    db.prepare("INSERT INTO personalization_settings (id, enabled, profile_id) VALUES (1, 1, ?1)")
        .bind(1, created.profile_id)
        .run();
    return created;
}

json stats_of(Database& db, const std::string& profile) {
    // A sum over no rows is NULL, which coalesce turns into 0. The comparisons yield 1 or 0, so
    // summing them counts the rows on each side of weight 1.0.
    auto select = db.prepare("SELECT count(*), coalesce(sum(weight), 0),"
                             " coalesce(sum(weight < 1.0), 0), coalesce(sum(weight >= 1.0), 0)"
                             " FROM personalization_choices WHERE profile_id = ?1");
    // An aggregate without GROUP BY gives exactly one row, even for an empty profile, so the
    // result of step needs no check.
    select.bind(1, profile).step();
    const auto choices = select.column_int64(0);
    const double selections = select.column_double(1);
    // Weights 1, 1 and 0.5 give 2.5 selections from 3 choices: maturity is 2.5 / 50 = 0.05 and the
    // exploration rate is 0.3 - 0.2 * 0.05 = 0.29. From 50 selections on, maturity stays at 1 and
    // the rate at 0.1. With no choices the rate is 0, not the 0.3 the formula would give.
    const double maturity = std::min(1.0, selections / kSufficientSelections);
    json stats = {{"effectiveSelections", selections},
                  {"independentDecisions", choices},
                  {"provisionalPreferences", select.column_int64(2)},
                  {"confirmedPreferences", select.column_int64(3)},
                  {"sampleMaturity", maturity},
                  {"explorationRate",
                   choices == 0
                       ? 0.0
                       : kYoungExploration - (kYoungExploration - kMatureExploration) * maturity}};
    // The field is left out, not set to zero, when there is no count to report.
    if (const auto library = indexed_sound_count(db))
        stats["effectiveLibrarySize"] = *library;
    return stats;
}

json view_of(Database& db, const Settings& settings) {
    return {{"settings",
             {{"enabled", settings.enabled},
              {"paused", !settings.enabled},
              {"profileId", settings.profile_id}}},
            {"stats", stats_of(db, settings.profile_id)}};
}

// Opens no transaction of its own; commit_import calls it inside one, so the removal and the new
// rows stand or fall together. Table names cannot be bound as parameters, so they come from the
// fixed list, while the profile and key are bound.
void forget_import(Database& db, const std::string& profile, const std::string& key) {
    for (const char* table :
         {"personalization_choices", "personalization_layouts", "personalization_imports"}) {
        db.prepare(std::string("DELETE FROM ") + table +
                   " WHERE profile_id = ?1 AND import_key = ?2")
            .bind(1, profile)
            .bind(2, key)
            .run();
    }
}

} // namespace

std::span<const Migration> personalization_migrations() {
    return kPersonalizationMigrations;
}

json PersonalizationStore::view() {
    return store_.with([](Database& db) { return view_of(db, load_or_create(db)); });
}

json PersonalizationStore::set_enabled(bool enabled) {
    return store_.with([enabled](Database& db) {
        // Loading first makes sure the row exists; on a fresh database the UPDATE alone would
        // match nothing.
        Settings settings = load_or_create(db);
        db.prepare("UPDATE personalization_settings SET enabled = ?1 WHERE id = 1")
            .bind(1, enabled ? 1 : 0)
            .run();
        // The loaded copy is brought up to date by hand, so the view shows the new switch without
        // a second read.
        settings.enabled = enabled;
        return view_of(db, settings);
    });
}

// The settings row survives, so the switch and the profile id stay the same. The import markers go
// too, so imported_before answers false again for files imported earlier.
json PersonalizationStore::reset() {
    return store_.with([](Database& db) {
        const Settings settings = load_or_create(db);
        for (const char* table :
             {"personalization_choices", "personalization_layouts", "personalization_imports"}) {
            db.prepare(std::string("DELETE FROM ") + table + " WHERE profile_id = ?1")
                .bind(1, settings.profile_id)
                .run();
        }
        return view_of(db, settings);
    });
}

std::string PersonalizationStore::profile_id() {
    return store_.with([](Database& db) { return load_or_create(db).profile_id; });
}

bool PersonalizationStore::imported_before(const std::string& key) {
    return store_.with([&key](Database& db) {
        const Settings settings = load_or_create(db);
        // Whether a row was found is the whole answer; the selected value is not read.
        return db
            .prepare(
                "SELECT 1 FROM personalization_imports WHERE profile_id = ?1 AND import_key = ?2")
            .bind(1, settings.profile_id)
            .bind(2, key)
            .step();
    });
}

std::string PersonalizationStore::export_file() {
    return store_.with([](Database& db) {
        const Settings settings = load_or_create(db);
        LearningFile file;
        file.export_id = generate_token().substr(0, 24);
        file.profile_id = settings.profile_id;
        // Ordering by id keeps choices in the order they were inserted, so repeated exports list
        // them alike.
        auto choices = db.prepare("SELECT path, name, size, weight, tags_json FROM"
                                  " personalization_choices WHERE profile_id = ?1 ORDER BY id");
        choices.bind(1, settings.profile_id);
        while (choices.step()) {
            LearningChoice choice{choices.column_text(0),
                                  choices.column_text(1),
                                  std::nullopt,
                                  choices.column_double(3),
                                  {}};
            // A NULL size stays empty, because zero would be read as a real size.
            if (!choices.is_null(2))
                choice.size = choices.column_int64(2);
            // With exceptions turned off, unreadable text parses to a discarded value that is not
            // an array. The choice is then exported without tags and the export goes on; entries
            // that are not strings are dropped in the same way.
            const json tags = json::parse(choices.column_text(4), nullptr, false);
            if (tags.is_array())
                for (const auto& tag : tags)
                    if (tag.is_string())
                        choice.tags.push_back(tag.get<std::string>());
            file.choices.push_back(std::move(choice));
        }
        auto layouts = db.prepare("SELECT layout_json FROM personalization_layouts WHERE"
                                  " profile_id = ?1 ORDER BY id");
        layouts.bind(1, settings.profile_id);
        while (layouts.step()) {
            json layout = json::parse(layouts.column_text(0), nullptr, false);
            // A stored layout that does not parse to an object is skipped, so one bad row does not
            // stop the export.
            if (layout.is_object())
                file.layouts.push_back(std::move(layout));
        }
        return write_learning_file(file, utc_now_text());
    });
}

json PersonalizationStore::commit_import(const std::string& key,
                                         const std::vector<KeptChoice>& choices,
                                         const std::vector<json>& layouts) {
    return store_.with([&](Database& db) {
        // This runs before the transaction begins, so a settings row created here remains even if
        // the import is rolled back.
        const Settings settings = load_or_create(db);
        // IMMEDIATE takes the write lock at once, so a busy database fails here before anything
        // has changed. The call stands outside the try block because a BEGIN that failed leaves
        // nothing to roll back.
        db.exec("BEGIN IMMEDIATE");
        try {
            // Clearing the key first is what makes a repeated import a replacement: otherwise the
            // marker's primary key would reject the second insert.
            forget_import(db, settings.profile_id, key);
            db.prepare(
                  "INSERT INTO personalization_imports (profile_id, import_key) VALUES (?1, ?2)")
                .bind(1, settings.profile_id)
                .bind(2, key)
                .run();
            auto insert = db.prepare(
                "INSERT INTO personalization_choices (profile_id, import_key, path, name, size,"
                " weight, tags_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            for (const auto& choice : choices) {
                // One prepared statement serves all the choices, and it must be reset after a run
                // before it is bound again.
                insert.reset();
                insert.bind(1, settings.profile_id)
                    .bind(2, key)
                    .bind(3, choice.path)
                    .bind(4, choice.name);
                // Null is bound explicitly because the statement is shared, and the size of an
                // earlier choice must not carry over.
                if (choice.size)
                    insert.bind(5, *choice.size);
                else
                    insert.bind(5, nullptr);
                // dump throws on text that is not valid UTF-8; the handler below then undoes the
                // whole import.
                insert.bind(6, choice.weight).bind(7, json(choice.tags).dump()).run();
            }
            auto insert_layout = db.prepare("INSERT INTO personalization_layouts (profile_id,"
                                            " import_key, layout_json) VALUES (?1, ?2, ?3)");
            for (const auto& layout : layouts) {
                insert_layout.reset();
                insert_layout.bind(1, settings.profile_id)
                    .bind(2, key)
                    .bind(3, layout.dump())
                    .run();
            }
            db.exec("COMMIT");
        } catch (...) {
            // Rolling back also restores the earlier import that was removed above; the error then
            // goes on to the caller.
            db.exec("ROLLBACK");
            throw;
        }
        return view_of(db, settings);
    });
}

} // namespace quillarby::sidecar
