/*
 * Renders sounds or selections into the renders folder and hands files to the Bridge. A request's
 * options are read first, then its source is found: a sound id goes through the database and the
 * path guard, a project path through the project library. render() writes the clip and turns its
 * failures into HTTP errors, and place_or_refuse() deletes fresh renders when the Bridge refuses.
 * The sound routes do this work on a pool, while the project routes do it in the handler; both
 * share one Transfers object.
 */
#include "routes/transfer.h"

#include "http/response.h"
#include "http/validation.h"
#include "projects/project_library.h"
#include "render/bridge_simulation.h"
#include "render/clip_render.h"
#include "render/transfer_request.h"
#include "sound/path_guard.h"

#include <memory>
#include <system_error>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// What the handlers share. They hold it by shared pointer, also inside work waiting on the pool,
// so it outlives the registration call. The store is held by plain reference and must outlive the
// routes.
struct Transfers {
    Transfers(Store& store, const SidecarConfig& config, std::shared_ptr<LibraryFolders> folders,
              std::shared_ptr<BridgeSimulation> bridge, std::shared_ptr<ProjectLibrary> projects)
        : store(store), folders(std::move(folders)), projects(std::move(projects)),
          renders(renders_folder(config)), bridge_(std::move(bridge)), bridge(*bridge_) {}

    Store& store;
    std::shared_ptr<LibraryFolders> folders;
    std::shared_ptr<ProjectLibrary> projects;
    fs::path renders;
    // Must stay declared before the reference below: members are initialised in declaration order,
    // and the reference is bound to what this pointer owns.
    std::shared_ptr<BridgeSimulation> bridge_;
    BridgeSimulation& bridge;
};

// Gives an unknown id and a file outside the library folders the same answer, so the caller cannot
// tell the two apart.
[[noreturn]] void sound_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Sound not found.");
}

/// The file of a sound, once it is known to lie inside a library folder in service.
fs::path sound_file(Transfers& transfers, std::int64_t id) {
    // The store is used just for the lookup; the file system check below runs after the callback
    // has returned.
    const auto path = transfers.store.with([&](Database& db) -> std::optional<std::string> {
        auto select = db.prepare("SELECT path FROM sound_assets WHERE id = ?1");
        select.bind(1, id);
        if (!select.step()) {
            return std::nullopt;
        }
        return select.column_text(0);
    });
    if (!path) {
        sound_not_found();
    }
    // Judged anew on each request, since the row may be older than the folders now in service or
    // the file may be gone.
    const auto verdict = transfers.folders->sounds()->check(*path);
    switch (verdict.verdict) {
    case PathGuard::Verdict::Allowed:
        // The guard's own file is returned, not the text from the database.
        return verdict.file;
    case PathGuard::Verdict::Missing:
        throw ApiError(http::status::not_found, "not_found", "The sound's file is missing.");
    case PathGuard::Verdict::Outside:
        break;
    }
    sound_not_found();
}

/// The audio of a project selection: a project's path stands for its preview audio.
fs::path project_file(const Transfers& transfers, const std::string& path) {
    return transfers.projects->preview_audio(path);
}

// Renders one source into the renders folder, or throws the HTTP error that fits the failure. The
// source is checked here against all folders in service, a wider set than the sounds() guard of
// sound_file(), because project audio comes this way too.
RenderedClip render(const Transfers& transfers, const fs::path& source,
                    const RenderOptions& options) {
    // The file opened is judged by where it really is (a sound's or a project's audio).
    auto outcome = render_clip(SoundFile::open_opened(open_allowed_audio_file(
                                   *transfers.folders->everything(), source, "library")),
                               source, transfers.renders, options);
    if (auto* clip = std::get_if<RenderedClip>(&outcome)) {
        return *clip;
    }
    // The outcome holds either a clip or a failure, so std::get cannot throw here.
    const auto& failure = std::get<RenderFailure>(outcome);
    switch (failure.kind) {
    case RenderFailure::Kind::BadChannels:
        // Bad channels and a bad range are the request's mistakes and point at the body member to
        // correct.
        throw ValidationError(failure.message, {"body", "channels"}, "value_error");
    case RenderFailure::Kind::BadRange:
        throw ValidationError(failure.message, {"body", "endSeconds"}, "value_error");
    case RenderFailure::Kind::Unreadable:
        throw ApiError(http::status::unsupported_media_type, "unsupported_audio", failure.message);
    case RenderFailure::Kind::WriteFailed:
        // A failed write is the sidecar's own trouble and leaves the switch for the internal error
        // below.
        break;
    }
    throw ApiError(http::status::internal_server_error, "render_failed", failure.message);
}

// Tells whether spotting whole sounds needs a render. With no channel choice, no mono and no
// reverse, the library files themselves go to the Bridge and nothing is written.
bool changes_the_sound(const RenderOptions& options) {
    return !options.channels.empty() || options.mono || options.reverse;
}

void remove_renders(const std::vector<fs::path>& files) {
    for (const auto& file : files) {
        // The error code overload does not throw for a file that cannot be deleted, so the
        // remaining files are still tried and the caller's own error is the one reported.
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

/// Hands the files to the Bridge; a refusal removes the given renders and becomes the answer.
void place_or_refuse(Transfers& transfers, const std::vector<fs::path>& files,
                     const std::vector<fs::path>& renders) {
    // A set value is the refusal text. The list of renders is separate from the list of files
    // because the files may be the user's own library sounds, which must never be deleted here.
    if (auto refused = transfers.bridge.place(files)) {
        remove_renders(renders);
        throw ApiError(http::status::service_unavailable, "bridge_unavailable", *refused);
    }
}

json clip_json(const RenderedClip& clip) {
    return {{"path", clip.path.string()}, {"duration", clip.duration}};
}

// Spots several sounds in one go, all or none. The request's fields are read first, then every id
// is resolved, so one unknown id ends the request before a render is written.
HttpResponse spot_sounds(Transfers& transfers, const json& body) {
    const auto ids = read_asset_ids(body);
    const RenderOptions options = read_render_options(body);
    check_learning_fields(body);
    std::vector<fs::path> sources;
    for (const auto id : ids) {
        sources.push_back(sound_file(transfers, id));
    }
    std::vector<fs::path> renders;
    if (changes_the_sound(options)) {
        try {
            for (const auto& source : sources) {
                renders.push_back(render(transfers, source, options).path);
            }
        } catch (...) {
            // Removes what was rendered so far. With three sources and a failure on the third, the
            // list holds two paths; both are deleted and the error goes on to the caller.
            remove_renders(renders);
            throw;
        }
    }
    // Both lists are lvalues of the same type, so this binds a reference without copying. An empty
    // render list means the sounds were not changed and the originals are placed.
    const auto& placed = renders.empty() ? sources : renders;
    place_or_refuse(transfers, placed, renders);
    return json_response({{"imported", placed.size()}});
}

HttpResponse spot_selection(Transfers& transfers, const fs::path& source,
                            const RenderOptions& options) {
    const RenderedClip clip = render(transfers, source, options);
    // The clip is named twice: as the file to place and as the render to delete if the Bridge
    // refuses.
    place_or_refuse(transfers, {clip.path}, {clip.path});
    return json_response({{"clip", clip_json(clip)}});
}

json bridge_json(const BridgeSimulation& bridge) {
    return {{"state", bridge.state()},
            {"states", BridgeSimulation::states()},
            {"placed", bridge.placed()}};
}

void register_test_bridge(Router& router, const std::shared_ptr<Transfers>& transfers) {
    router.add(http::verb::get, "/test/bridge", [transfers](const Request&) {
        return json_response(bridge_json(transfers->bridge));
    });
    router.add(http::verb::put, "/test/bridge", [transfers](const Request& request) {
        const json body = request.json();
        require_object(body);
        const auto& state = required_member(body, "state", JsonKind::String);
        // An unknown state is reported by a false result, which becomes a validation error on the
        // state member.
        if (!transfers->bridge.set_state(state.get<std::string>())) {
            throw ValidationError("Unknown Bridge state", {"body", "state"}, "literal_error");
        }
        return json_response(bridge_json(transfers->bridge));
    });
}

} // namespace

void register_transfer_routes(RouteContext& context, std::shared_ptr<BridgeSimulation> bridge,
                              std::shared_ptr<ProjectLibrary> projects) {
    auto transfers =
        std::make_shared<Transfers>(context.store, context.config, library_folders_of(context),
                                    std::move(bridge), std::move(projects));
    // The error code overload keeps registration, and with it the start of the sidecar, from
    // failing when the folder cannot be made.
    std::error_code ignored;
    fs::create_directories(transfers->renders, ignored);
    Router& router = context.router;

    // Renders read and write whole sounds: they run on the file work pool, and the request
    // threads serve other requests meanwhile.
    const auto pool = file_work_of(context);
    // Deferred routes have two stages. This lambda reads the request and may refuse it; the Work
    // it returns runs on the pool. The Work captures copies of the options and id, never the
    // request, which it must not rely on later.
    router.add_deferred(
        http::verb::post, "/sound-library/assets/{id}/render", pool,
        [transfers](const Request& request) -> Work {
            const RenderOptions options = read_render_options(request.json());
            const auto id = request.param_int("id");
            return [transfers, options, id] {
                // Looked up inside the Work, so the database and file checks also stay off the
                // request thread.
                const fs::path source = sound_file(*transfers, id);
                return json_response({{"clip", clip_json(render(*transfers, source, options))}});
            };
        });
    router.add_deferred(
        http::verb::post, "/sound-library/assets/{id}/selection/render", pool,
        [transfers](const Request& request) -> Work {
            // Differs from the route above in its reader alone: a selection has its own rules for
            // the options.
            const RenderOptions options = read_selection_options(request.json());
            const auto id = request.param_int("id");
            return [transfers, options, id] {
                const fs::path source = sound_file(*transfers, id);
                return json_response({{"clip", clip_json(render(*transfers, source, options))}});
            };
        });
    router.add_deferred(http::verb::post, "/sound-library/assets/{id}/selection/spot-reaper", pool,
                        [transfers](const Request& request) -> Work {
                            const json body = request.json();
                            const RenderOptions options = read_selection_options(body);
                            // Called for its refusal alone; nothing from these fields is passed on
                            // to the render or the Bridge.
                            check_learning_fields(body);
                            const auto id = request.param_int("id");
                            return [transfers, options, id] {
                                const fs::path source = sound_file(*transfers, id);
                                return spot_selection(*transfers, source, options);
                            };
                        });
    router.add_deferred(http::verb::post, "/sound-library/assets/spot-reaper", pool,
                        [transfers](const Request& request) -> Work {
                            // Just the JSON parsing happens in the first stage here. The ids and
                            // options are checked by spot_sounds(), hence on the pool.
                            return [transfers, body = request.json()] {
                                return spot_sounds(*transfers, body);
                            };
                        });

    router.add(http::verb::post, "/project-library/projects/selection/render",
               [transfers](const Request& request) {
                   const json body = request.json();
                   const RenderOptions options = read_selection_options(body);
                   // The path in the body names the project; the audio rendered is the preview
                   // that the project library gives for it.
                   const fs::path source = project_file(*transfers, read_project_path(body));
                   return json_response({{"clip", clip_json(render(*transfers, source, options))}});
               });
    router.add(http::verb::post, "/project-library/projects/selection/spot-reaper",
               [transfers](const Request& request) {
                   const json body = request.json();
                   const RenderOptions options = read_selection_options(body);
                   const fs::path source = project_file(*transfers, read_project_path(body));
                   return spot_selection(*transfers, source, options);
               });

    // Without this setting the Bridge's state cannot be read or changed over HTTP.
    if (context.config.test_bridge) {
        register_test_bridge(router, transfers);
    }
}

} // namespace quillarby::sidecar
