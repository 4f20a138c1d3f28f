/*
 * Wires the preferences panel to its stores: the user preferences, the deployment of the Bridge,
 * the audio devices and the AI connection test. One PreferencesStore and one BridgeDeployment are
 * made at registration and shared by the handlers. Reading and saving preferences both answer
 * through the same view function, which adds the state of the Bridge, so the page gets the same
 * kind of document either way. Test settings in the config swap in failures, device lists and an
 * extra route.
 */
#include "routes/settings.h"

#include "http/response.h"
#include "http/validation.h"
#include "settings/ai_connection_test.h"
#include "settings/audio_devices.h"
#include "settings/bridge_deployment.h"
#include "settings/preferences_store.h"
#include "settings/shortcut_config_file.h"

#include <array>
#include <memory>
#include <vector>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// The check on id keeps the table to a single row, the one preferences document. The order
// matters: the second step alters the table the first creates. SQLite needs the default there,
// because a NOT NULL column can't be added to a table without one.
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

// Joins the migrations of the preferences and the Bridge, so the caller sees one list.
std::span<const Migration> settings_migrations() {
    // Static because the span returned points into it; a plain local would be gone by the time the
    // caller reads it. It is built once, on the first call.
    static const std::vector<Migration> all = [] {
        std::vector<Migration> joined(kSettingsMigrations.begin(), kSettingsMigrations.end());
        const auto bridge = bridge_deployment_migrations();
        joined.insert(joined.end(), bridge.begin(), bridge.end());
        return joined;
    }();
    return all;
}

// The handlers capture copies or shared pointers and never the config itself, so it is read only
// while registering.
void register_settings_routes(RouteContext& context) {
    const auto& config = context.config;
    // An empty keyring service falls back to a fixed name, and without a test setting the save
    // hook stays empty. Without an app folder the path of the shortcut file is left empty on
    // purpose: joining would give a bare file name, which would be looked up in the current
    // folder.
    const auto preferences = std::make_shared<PreferencesStore>(
        context.store,
        ApiKeyFile(config.data_dir / "credentials",
                   config.keyring_service.empty() ? "quillarby" : config.keyring_service),
        config.test_crash_at.empty() ? SaveStepHook() : crash_at_step(config.test_crash_at),
        PreferencesFiles{config.app_dir.empty() ? std::filesystem::path()
                                                : config.app_dir / kShortcutConfigFileName,
                         config.test_fail_save_flag});

    const auto bridge = std::make_shared<BridgeDeployment>(
        context.store, standard_resource_folder(config.test_reaper_resource));
    // The stored preferences with the Bridge as deployed.
    const auto view = [preferences, bridge](nlohmann::json answer) {
        // answer is taken by value, so the Bridge state goes into this copy and not into anything
        // the caller keeps.
        bridge->describe(answer);
        return json_response(answer);
    };

    context.router.add(http::verb::get, "/settings/preferences",
                       [view, preferences](const Request&) { return view(preferences->view()); });

    context.router.add(http::verb::get, "/settings/audio-devices",
                       [file = config.test_audio_devices](const Request&) {
                           return json_response(list_audio_devices(file));
                       });

    context.router.add(
        http::verb::post, "/settings/bridge/deploy", [bridge](const Request& request) {
            const auto& body = request.json();
            require_object(body);
            // A missing bridgeDir is passed on as an empty string; deploy has to tell the two
            // cases apart by that alone.
            const json* dir = optional_member(body, "bridgeDir", JsonKind::String);
            return json_response(bridge->deploy(dir ? dir->get<std::string>() : std::string()));
        });

    // Answered from the form; the key in it is neither kept nor logged.
    context.router.add(
        http::verb::post, "/settings/ai/test", [preferences](const Request& request) {
            // Only whether a key is stored is read here, not the key. If the member is absent, the
            // answer is false.
            const bool stored = preferences->view()["api"].value("apiKeyConfigured", false);
            return json_response(answer_ai_test(request.json(), stored));
        });

    // Without the test setting the route is not registered at all.
    if (config.test_bridge) {
        // Tests set the deployment state the preferences report.
        context.router.add(
            http::verb::post, "/test/bridge/deployment", [bridge](const Request& request) {
                const auto& body = request.json();
                require_object(body);
                const auto state =
                    required_member(body, "state", JsonKind::String).get<std::string>();
                // Checked before set_state, so an unknown state leaves the deployment as it was.
                if (!is_bridge_state(state))
                    throw ValidationError("Unknown state", json::array({"body", "state"}), "enum");
                // Versions are optional; a missing one is set to an empty string, which replaces
                // the value of an earlier call.
                const json* running = optional_member(body, "runningVersion", JsonKind::String);
                const json* available = optional_member(body, "availableVersion", JsonKind::String);
                bridge->set_state(state, running ? running->get<std::string>() : std::string(),
                                  available ? available->get<std::string>() : std::string());
                return json_response({{"state", state}});
            });
    }

    // The stand-in talks to no AI provider, so the AI is never ready to use.
    context.router.add(http::verb::get, "/settings/ai/health", [](const Request&) {
        return json_response({{"ready", false}, {"status", "not_configured"}});
    });

    context.router.add(http::verb::put, "/settings/preferences",
                       [view, preferences](const Request& request) {
                           // Parsing finishes before save is called, so a body that is refused
                           // there leaves the stored preferences untouched. The reply is what save
                           // returned, not the body that was sent.
                           return view(preferences->save(parse_preferences_save(request.json())));
                       });
}

} // namespace quillarby::sidecar
