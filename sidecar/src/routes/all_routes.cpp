/*
 * Gathers what the separate features contribute to the server: their schema migrations in one
 * list, and their routes on one context. Registration also wires the features together, as some
 * calls return an object that later ones take. The order of those calls therefore follows the
 * data: the sound library comes before its users, and the scans before the similarity routes.
 */
#include "routes/all_routes.h"

#include "assets/assets_schema.h"
#include "chat/chat_schema.h"
#include "chat/chat_store_schema.h"
#include "compositions/composition_routes.h"
#include "projects/project_library.h"
#include "render/bridge_simulation.h"
#include "routes/assets.h"
#include "routes/audio_preview.h"
#include "routes/chat.h"
#include "routes/chat_socket.h"
#include "routes/echo_stream.h"
#include "routes/health.h"
#include "routes/personalization.h"
#include "routes/plugins.h"
#include "routes/preference_events.h"
#include "routes/project_library.h"
#include "routes/record.h"
#include "routes/reverse_preview.h"
#include "routes/settings.h"
#include "routes/similar.h"
#include "routes/sound_file_edits.h"
#include "routes/sound_library.h"
#include "routes/tools.h"
#include "routes/transfer.h"
#include "routes/ucs.h"
#include "scan/scan_jobs.h"
#include "scan/scan_routes.h"
#include "similar/descriptor_store.h"
#include "sound/library_folders.h"
#include "store/core_schema.h"

namespace quillarby::sidecar {

namespace {

/// How long a preview export takes; REAPER's render is never instant.
constexpr std::chrono::milliseconds kProjectExportDelay{800};

void append(std::vector<Migration>& all, std::span<const Migration> more) {
    all.insert(all.end(), more.begin(), more.end());
}

} // namespace

// The groups are joined in the order of the calls, and each group keeps its own inner order. A
// feature that brings its own tables needs its line here as well as its call in
// register_all_routes().
std::vector<Migration> all_migrations() {
    std::vector<Migration> all;
    append(all, core_migrations());
    append(all, settings_migrations());
    append(all, sound_library_migrations());
    append(all, library_folder_migrations());
    append(all, sound_file_edit_migrations());
    append(all, chat_schema_migrations());
    append(all, chat_store_migrations());
    append(all, composition_route_migrations());
    append(all, preference_event_migrations());
    append(all, tools_route_migrations());
    append(all, assets_migrations());
    append(all, personalization_route_migrations());
    append(all, project_library_route_migrations());
    append(all, descriptor_migrations());
    append(all, ucs_route_migrations());
    append(all, plugins_route_migrations());
    append(all, scan_migrations());
    return all;
}

void register_all_routes(RouteContext& context) {
    register_health_routes(context);
    register_settings_routes(context);
    // The result goes to both the UCS and the scan routes, so this call has to stay ahead of them.
    const auto library = register_sound_library_routes(context);
    register_ucs_routes(context, library);
    const auto scans = register_scan_routes(context, library);
    register_audio_preview_routes(context);
    register_chat_routes(context);
    register_chat_socket(context);
    // A single instance goes to the composition, transfer and project library routes, so a state
    // set through one of them holds for the others, and placed files end up in one list. Ownership
    // is shared because this function gives up its own reference when it returns.
    auto bridge = std::make_shared<BridgeSimulation>();
    // The project folders are the library's folders too: a project's media is exported under
    // the check a play request of it passes.
    auto projects =
        std::make_shared<ProjectLibrary>(context.store, context.config.project_library_dirs,
                                         kProjectExportDelay, library_folders_of(context));
    register_composition_routes(context, bridge);
    register_transfer_routes(context, bridge, projects);
    // Takes the router alone, not the whole context; the store and the folders it works on are
    // already inside projects.
    register_project_library_routes(context.router, projects, bridge);
    register_reverse_preview_routes(context);
    // The inner call runs first: the similarity routes are registered with the scans' analysis,
    // and what they return is passed on to the record routes.
    register_record_routes(context, register_similar_routes(context, scans->analysis()));
    register_preference_event_routes(context);
    register_tools_routes(context);
    register_assets_routes(context);
    register_personalization_routes(context);
    register_plugins_routes(context);
    // The echo stream exists only when the configuration asks for test streams; otherwise its
    // route is never registered.
    if (context.config.test_streams) {
        register_echo_stream(context);
    }
}

} // namespace quillarby::sidecar
