/*
 * Answers a request for the reversed version of a library sound with the path of a rendered file.
 * ReverseRenders looks the sound up in the database, lets the library folders judge its path, and
 * then either reuses the rendering it remembers or makes a new one. The memory of renderings lives
 * in this process only and is guarded by a mutex, because requests may come in on several threads.
 */
#include "routes/reverse_preview.h"

#include "http/response.h"
#include "render/clip_render.h"
#include "sound/path_guard.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

/// One reversed rendering per sound, kept while its source is unchanged and the file exists.
class ReverseRenders {
public:
    // The store is kept by reference and must outlive this object; the config is only read here,
    // for the folder.
    ReverseRenders(Store& store, const SidecarConfig& config,
                   std::shared_ptr<LibraryFolders> folders)
        : store_(store), folders_(std::move(folders)), folder_(renders_folder(config)) {}

    // Returns the remembered rendering when the source path and write time still match, and
    // otherwise renders again and replaces it.
    fs::path path_for(std::int64_t id) {
        const fs::path source = source_of(id);
        std::error_code error;
        // Read before rendering. If the source changes while it is being rendered, the entry keeps
        // the older time and the next request renders again. A failed read gives the minimum time
        // instead of throwing.
        const auto written = fs::last_write_time(source, error);
        // Held through the render, so two requests for the same sound make one file; requests for
        // other sounds wait too.
        std::lock_guard lock(mutex_);
        if (const auto found = cache_.find(id); found != cache_.end()) {
            std::error_code missing;
            if (found->second.source == source && found->second.written == written &&
                fs::exists(found->second.render, missing)) {
                return found->second.render;
            }
            // The stale file goes before the new render starts. If that render fails, no entry is
            // left and the next request tries again. A file that is already gone is no error.
            fs::remove(found->second.render, missing);
            cache_.erase(found);
        }
        fs::create_directories(folder_, error);
        RenderOptions options;
        options.reverse = true;
        // What is reversed is the file opened here, judged by where it really is.
        auto outcome = render_clip(SoundFile::open_opened(open_allowed_audio_file(
                                       *folders_->sounds(), source, "sound library")),
                                   source, folder_, options);
        if (const auto* failure = std::get_if<RenderFailure>(&outcome)) {
            switch (failure->kind) {
            case RenderFailure::Kind::Unreadable:
                throw ApiError(http::status::unsupported_media_type, "unsupported_audio",
                               failure->message);
            case RenderFailure::Kind::BadRange:
            case RenderFailure::Kind::BadChannels:
                // The whole sound was asked for: it holds nothing to reverse (as a render of it
                // answers, a client error).
                throw ApiError(http::status::unprocessable_entity, "no_audio", failure->message);
            // Leaves the switch for the 500 below.
            case RenderFailure::Kind::WriteFailed:
                break;
            }
            throw ApiError(http::status::internal_server_error, "render_failed", failure->message);
        }
        const fs::path render = std::get<RenderedClip>(outcome).path;
        // Reached only after a successful render, so failures are not remembered.
        cache_[id] = Entry{source, written, render};
        return render;
    }

private:
    struct Entry {
        fs::path source;
        fs::file_time_type written;
        fs::path render;
    };

    // Turns an id into the file the folders resolved for it. An unknown id and a path refused for
    // a reason other than a missing file give the same 404.
    fs::path source_of(std::int64_t id) {
        // The text is copied into an owned string, so it stays valid after the statement is gone.
        const auto path = store_.with([&](Database& db) -> std::optional<std::string> {
            auto select = db.prepare("SELECT path FROM sound_assets WHERE id = ?1");
            select.bind(1, id);
            if (!select.step()) {
                return std::nullopt;
            }
            return select.column_text(0);
        });
        if (path) {
            const auto verdict = folders_->sounds()->check(*path);
            if (verdict.verdict == PathGuard::Verdict::Allowed) {
                return verdict.file;
            }
            if (verdict.verdict == PathGuard::Verdict::Missing) {
                throw ApiError(http::status::not_found, "not_found",
                               "The sound's file is missing.");
            }
        }
        throw ApiError(http::status::not_found, "not_found", "Sound not found.");
    }

    Store& store_;
    std::shared_ptr<LibraryFolders> folders_;
    fs::path folder_;
    std::mutex mutex_;
    // Starts empty with each run of the sidecar, so each sound is rendered again on its first
    // request.
    std::map<std::int64_t, Entry> cache_;
};

} // namespace

void register_reverse_preview_routes(RouteContext& context) {
    // Shared with the handler, which keeps the cache alive between requests.
    auto renders = std::make_shared<ReverseRenders>(context.store, context.config,
                                                    library_folders_of(context));
    context.router.add(http::verb::get, "/sound-library/assets/{id}/reverse-preview",
                       [renders](const Request& request) {
                           const fs::path path = renders->path_for(request.param_int("id"));
                           return json_response({{"path", path.string()}});
                       });
}

} // namespace quillarby::sidecar
