#include "settings/personalization_store.h"

#include "security/token.h"

#include <array>
#include <string>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

constexpr std::array kPersonalizationMigrations = {
    Migration{"personalization-0001-settings", "CREATE TABLE personalization_settings ("
                                               " id INTEGER PRIMARY KEY CHECK (id = 1),"
                                               " enabled INTEGER NOT NULL,"
                                               " profile_id TEXT NOT NULL);"},
};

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
    Settings created{true, "profile-" + generate_token().substr(0, 16)};
    db.prepare("INSERT INTO personalization_settings (id, enabled, profile_id) VALUES (1, 1, ?1)")
        .bind(1, created.profile_id)
        .run();
    return created;
}

json view_of(const Settings& settings) {
    return {{"settings",
             {{"enabled", settings.enabled},
              {"paused", !settings.enabled},
              {"profileId", settings.profile_id}}},
            {"stats",
             {{"effectiveSelections", 0},
              {"independentDecisions", 0},
              {"provisionalPreferences", 0},
              {"confirmedPreferences", 0},
              {"sampleMaturity", 0.0},
              {"explorationRate", 0.0}}}};
}

} // namespace

std::span<const Migration> personalization_migrations() {
    return kPersonalizationMigrations;
}

json PersonalizationStore::view() {
    return store_.with([](Database& db) { return view_of(load_or_create(db)); });
}

json PersonalizationStore::set_enabled(bool enabled) {
    return store_.with([enabled](Database& db) {
        Settings settings = load_or_create(db);
        db.prepare("UPDATE personalization_settings SET enabled = ?1 WHERE id = 1")
            .bind(1, enabled ? 1 : 0)
            .run();
        settings.enabled = enabled;
        return view_of(settings);
    });
}

} // namespace quillarby::sidecar
