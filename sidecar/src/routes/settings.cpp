#include "routes/settings.h"

#include "http/response.h"
#include "settings/preferences_store.h"
#include "settings/shortcut_config_file.h"

#include <array>
#include <memory>

namespace quillarby::sidecar {

namespace {

constexpr std::array kSettingsMigrations = {
    Migration{"settings-0001-preferences",
              "CREATE TABLE user_preferences ("
              " id INTEGER PRIMARY KEY CHECK (id = 1),"
              " document TEXT NOT NULL,"
              " api_key_deletion_pending INTEGER NOT NULL DEFAULT 0);"},
    // The version of the staged key file that belongs to the committed document.
    Migration{
        "settings-0002-api-key-version",
        "ALTER TABLE user_preferences ADD COLUMN api_key_version INTEGER NOT NULL DEFAULT 0;"},
};

} // namespace

std::span<const Migration> settings_migrations() {
    return kSettingsMigrations;
}

void register_settings_routes(RouteContext& context) {
    const auto& config = context.config;
    const auto preferences = std::make_shared<PreferencesStore>(
        context.store,
        ApiKeyFile(config.data_dir / "credentials",
                   config.keyring_service.empty() ? "quillarby" : config.keyring_service),
        config.test_crash_at.empty() ? SaveStepHook() : crash_at_step(config.test_crash_at),
        PreferencesFiles{config.app_dir.empty() ? std::filesystem::path()
                                                : config.app_dir / kShortcutConfigFileName,
                         config.test_fail_save_flag});

    context.router.add(http::verb::get, "/settings/preferences", [preferences](const Request&) {
        return json_response(preferences->view());
    });

    // The stand-in talks to no AI provider, so the AI is never ready to use.
    context.router.add(http::verb::get, "/settings/ai/health", [](const Request&) {
        return json_response({{"ready", false}, {"status", "not_configured"}});
    });

    context.router.add(
        http::verb::put, "/settings/preferences", [preferences](const Request& request) {
            return json_response(preferences->save(parse_preferences_save(request.json())));
        });
}

} // namespace quillarby::sidecar
