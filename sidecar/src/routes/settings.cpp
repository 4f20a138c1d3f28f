#include "routes/settings.h"

#include "http/response.h"
#include "settings/api_key_file.h"
#include "settings/preferences.h"

#include <array>
#include <memory>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

constexpr std::array kSettingsMigrations = {
    Migration{"settings-0001-preferences",
              "CREATE TABLE user_preferences ("
              " id INTEGER PRIMARY KEY CHECK (id = 1),"
              " document TEXT NOT NULL,"
              " api_key_deletion_pending INTEGER NOT NULL DEFAULT 0);"},
};

struct StoredPreferences {
    json document = json::object();
    bool deletion_pending = false;
};

StoredPreferences load(Database& db) {
    auto select =
        db.prepare("SELECT document, api_key_deletion_pending FROM user_preferences WHERE id = 1");
    StoredPreferences stored;
    if (!select.step())
        return stored;
    stored.document = json::parse(select.column_text(0), nullptr, false);
    if (!stored.document.is_object())
        stored.document = json::object();
    stored.deletion_pending = select.column_int64(1) != 0;
    return stored;
}

void save(Database& db, const StoredPreferences& stored) {
    db.prepare(
          "INSERT INTO user_preferences (id, document, api_key_deletion_pending) VALUES (1, ?1, ?2)"
          " ON CONFLICT (id) DO UPDATE SET document = excluded.document,"
          " api_key_deletion_pending = excluded.api_key_deletion_pending")
        .bind(1, stored.document.dump())
        .bind(2, stored.deletion_pending ? 1 : 0)
        .run();
}

json view_of(const StoredPreferences& stored, const ApiKeyFile& keys) {
    return preferences_view(stored.document, {keys.read(), stored.deletion_pending});
}

} // namespace

std::span<const Migration> settings_migrations() {
    return kSettingsMigrations;
}

void register_settings_routes(RouteContext& context) {
    const auto keys = std::make_shared<ApiKeyFile>(
        context.config.data_dir / "credentials",
        context.config.keyring_service.empty() ? "quillarby" : context.config.keyring_service);
    Store& store = context.store;

    context.router.add(http::verb::get, "/settings/preferences", [&store, keys](const Request&) {
        return json_response(store.with([&](Database& db) { return view_of(load(db), *keys); }));
    });

    context.router.add(
        http::verb::put, "/settings/preferences", [&store, keys](const Request& request) {
            const PreferencesSave change = parse_preferences_save(request.json());
            return json_response(store.with([&](Database& db) {
                Transaction transaction(db);
                StoredPreferences stored = load(db);
                stored.document = merge_preferences(std::move(stored.document), change.sections);
                switch (change.api_key.kind) {
                case ApiKeyChange::Kind::Set:
                    keys->write(change.api_key.value);
                    stored.deletion_pending = false;
                    break;
                case ApiKeyChange::Kind::Delete:
                    stored.deletion_pending = !keys->remove();
                    break;
                case ApiKeyChange::Kind::Keep:
                    break;
                }
                save(db, stored);
                transaction.commit();
                return view_of(stored, *keys);
            }));
        });
}

} // namespace quillarby::sidecar
