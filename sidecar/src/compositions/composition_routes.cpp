/*
 * Turns HTTP requests into new composition revisions, rendered mix files and logged candidate
 * choices. The edit handlers pass CompositionRevisions::commit a callback that builds the next
 * clip list from the head it receives, while the output handlers read a checked head and render it
 * without adding a revision. Apart from undo and redo, which leave the lookup to step, the
 * handlers call find before they read the members of the body, so an unknown composition is
 * reported ahead of a bad field. They all share one Compositions object, created at registration.
 * Request-local values captured by reference in the callbacks are only used while commit runs.
 */
#include "compositions/composition_routes.h"

#include "chat/turn_sounds.h"
#include "compositions/composition_clips.h"
#include "compositions/composition_mix.h"
#include "compositions/composition_revisions.h"
#include "http/response.h"
#include "http/validation.h"
#include "sound/path_guard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

// One row is added per call of the preference-event route. There is no unique constraint, so
// repeated choices for the same clip and sound pile up as separate rows ordered by id, and SQLite
// fills created_at itself in UTC with milliseconds.
constexpr std::array kCompositionRoutesMigrations = {
    Migration{"compositions-0001-candidate-events",
              "CREATE TABLE composition_candidate_events ("
              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " composition_id TEXT NOT NULL,"
              " clip_id TEXT NOT NULL,"
              " asset_id INTEGER NOT NULL,"
              " action TEXT NOT NULL,"
              " origin TEXT NOT NULL,"
              " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"
              ");"},
};

// Both text limits are compared with std::string::size(), so they count bytes: 1000 two-byte UTF-8
// letters already fill the prompt limit of 2000.
constexpr std::size_t kMaxPromptBytes = 2000;
constexpr std::size_t kMaxLabelBytes = 64;
// Has to stay above 1, because best_match skips the sound already placed and needs at least one
// more result to offer.
constexpr int kRefineSearchLimit = 20;

// State shared by the route handlers. Each handler captures the shared_ptr, so the object lives as
// long as any registered handler does. It keeps only a reference to the store, which therefore has
// to outlive the handlers.
struct Compositions {
    Compositions(RouteContext& context, std::shared_ptr<BridgeSimulation> bridge_in)
        : store(context.store), revisions(context.store),
          sounds(context.store, context.config.sound_library_dirs),
          folders(library_folders_of(context)),
          mixes(renders_folder(context.config) / "composition-mixes"),
          bridge(std::move(bridge_in)) {}

    Store& store;
    CompositionRevisions revisions;
    TurnSounds sounds;
    std::shared_ptr<LibraryFolders> folders;
    fs::path mixes;
    std::shared_ptr<BridgeSimulation> bridge;
};

std::string expected_head(const json& body) {
    return required_member(body, "expectedHeadRevisionId", JsonKind::String).get<std::string>();
}

// Finds a clip by id and returns a pointer into `clips`, or nullptr; the pointer is good only
// while that json lives unchanged. The id is compared as json, so a clip whose id is missing or
// not a string simply fails to match instead of throwing a type error.
const json* clip_in(const json& clips, const std::string& clip_id) {
    for (const auto& clip : clips) {
        if (clip.is_object() && clip.value("id", json()) == clip_id) {
            return &clip;
        }
    }
    return nullptr;
}

[[noreturn]] void clip_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Clip not found in this composition.");
}

// Reads a required string that must hold something besides spaces, tabs and line breaks and fit in
// `limit` bytes. The text is returned untrimmed, so surrounding blanks count towards the limit: "
// hit " counts as 6.
std::string bounded_text(const json& body, std::string_view key, std::size_t limit) {
    const auto& value = required_member(body, key, JsonKind::String).get_ref<const std::string&>();
    if (value.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw ValidationError("String should not be blank", {"body", key}, "string_too_short");
    }
    if (value.size() > limit) {
        throw ValidationError("String should have at most " + std::to_string(limit) + " characters",
                              {"body", key}, "string_too_long");
    }
    return value;
}

/// The file of a placed sound, read from the sound library by its id (never from the path a
/// page sends), once it lies inside a library folder in service.
fs::path sound_file(Compositions& compositions, const json& clip) {
    const auto asset_id = clip.value("assetId", std::int64_t{0});
    const auto path = compositions.store.with([&](Database& db) -> std::optional<std::string> {
        auto select = db.prepare("SELECT path FROM sound_assets WHERE id = ?1");
        select.bind(1, asset_id);
        if (!select.step()) {
            return std::nullopt;
        }
        return select.column_text(0);
    });
    // An unknown id and a path the guard does not allow fall through to the same 404. On success
    // the file named by the verdict is returned, not the path text stored in the database.
    if (path) {
        const auto verdict = compositions.folders->everything()->check(*path);
        if (verdict.verdict == PathGuard::Verdict::Allowed) {
            return verdict.file;
        }
    }
    throw ApiError(http::status::not_found, "not_found",
                   "The sound file of \"" + clip.value("name", std::string("a clip")) +
                       "\" is not found.");
}

// Gives the fallback when the key is absent or holds something other than a number, so a null
// "gainDb" mixes at 0.0 instead of throwing.
double clip_number_or(const json& clip, const char* key, double fallback) {
    const auto found = clip.find(key);
    return found != clip.end() && found->is_number() ? found->get<double>() : fallback;
}

// Names a mix after the hash of its key, so equal keys give the same file name within one run of
// the program. The buffer of 17 takes 16 zero-padded hex digits and the terminating NUL.
std::string mix_file_name(const std::string& prefix, const std::string& key) {
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016zx", std::hash<std::string>{}(key));
    return prefix + hex + ".wav";
}

/// Renders the clips not in `muted` into the mixes folder; the reasons a page can act on as
/// 404 (a missing sound) or 422, a write failure as 500.
RenderedMix render_mix(Compositions& compositions, const json& composition,
                       const std::set<std::string>& muted, const std::string& prefix) {
    const json& clips = composition["clips"];
    // Computed over the full clip list before muted clips are dropped, so starts[i] belongs to
    // clips[i]. Muting one clip therefore leaves the others at their own times.
    const auto starts = clip_starts(clips);
    std::vector<MixClip> parts;
    // The key covers the composition, its head revision and the ids of the audible clips, so a new
    // head or another mute selection changes what is hashed. The NUL separators keep neighbouring
    // ids apart: "ab" then "c" differs from "a" then "bc".
    std::string key = composition["id"].get<std::string>() + '\0' +
                      composition["headRevisionId"].get<std::string>();
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto& clip = clips[i];
        // Muted clips are skipped before sound_file is called, so a clip whose file is gone can be
        // muted and the rest still rendered.
        if (muted.count(clip.value("id", std::string())) > 0) {
            continue;
        }
        key += '\0' + clip.value("id", std::string());
        const double source_in = clip_number_or(clip, "sourceIn", 0.0);
        // The range ends at the source start plus the clip's length: a clip that starts 1.5
        // seconds into its file and is 2 seconds long reads from 1.5 to 3.5.
        parts.push_back({sound_file(compositions, clip), starts[i], source_in,
                         source_in + clip_length(clip), clip_number_or(clip, "gainDb", 0.0),
                         clip_number_or(clip, "fadeInMs", 0.0),
                         clip_number_or(clip, "fadeOutMs", 0.0)});
    }
    // Also reached when the composition has no clips at all, since nothing was collected in that
    // case either.
    if (parts.empty()) {
        throw ValidationError("Every clip is muted", {"body", "mutedClipIds"}, "nothing_to_mix");
    }
    // A failure to create the folder is not reported here; the render that follows cannot write
    // its file then and supplies the reason for the 500.
    std::error_code ignored;
    fs::create_directories(compositions.mixes, ignored);
    // Held in a local so that the guard behind the raw pointer stays alive until the render
    // returns.
    const auto guard = compositions.folders->everything();
    auto rendered =
        render_composition_mix(parts, compositions.mixes / mix_file_name(prefix, key), guard.get());
    if (auto* reason = std::get_if<std::string>(&rendered)) {
        throw ApiError(http::status::internal_server_error, "mix_failed", *reason);
    }
    return std::get<RenderedMix>(rendered);
}

// Collects the ids to leave out of the mix; without a list nothing is muted. Each entry must be
// the id of a clip in `clips`, and the error path carries the index of the first one that is not.
// Duplicates collapse in the set, which the solo check in preview-mix relies on when it compares
// sizes.
std::set<std::string> read_muted(const json& body, const json& clips) {
    std::set<std::string> muted;
    const auto* list = optional_member(body, "mutedClipIds", JsonKind::Array);
    if (list == nullptr) {
        return muted;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& id = (*list)[i];
        if (!id.is_string() || clip_in(clips, id.get<std::string>()) == nullptr) {
            throw ValidationError("Clip is not part of this composition",
                                  {"body", "mutedClipIds", i}, "foreign_clip");
        }
        muted.insert(id.get<std::string>());
    }
    return muted;
}

// Rounds to two decimals, halves away from zero: 3.14159 becomes 314.159, then 314, then 3.14.
double hundredths(double value) {
    return std::round(value * 100.0) / 100.0;
}

/// The library's best sound for the prompt in the clip's role, other than the one placed.
TurnSound best_match(Compositions& compositions, const json& clip, const std::string& prompt) {
    const std::string role = clip.value("layerRole", clip.value("role", std::string()));
    // The role is appended to the prompt as an extra search word, with "layerRole" preferred over
    // "role". Results are tried in the order the search returns them: with sound 12 placed and 12,
    // 40, 7 found, 40 is chosen.
    const auto found =
        compositions.sounds.search(prompt + " " + role, std::nullopt, kRefineSearchLimit);
    const auto placed = clip.value("assetId", std::int64_t{0});
    for (const auto& sound : found) {
        if (sound.asset_id != placed) {
            return sound;
        }
    }
    throw ApiError(http::status::not_found, "not_found",
                   "No other sound in the library matches this request.");
}

// Works on its own copy of the clip and swaps in the new sound, leaving the other members, such as
// the start time and gain, as they were. The old source range belonged to the previous file, so it
// is reset to run from 0 to the new duration, or to kMinimumClipSeconds if the sound is shorter.
json refined_clip(json clip, const TurnSound& sound) {
    clip["assetId"] = sound.asset_id;
    clip["name"] = sound.name;
    clip["path"] = sound.path;
    clip["sourceIn"] = 0.0;
    clip["sourceOut"] = std::max(sound.duration, kMinimumClipSeconds);
    json candidates = clip.value("candidates", json::array());
    // value() returns whatever is stored under the key, null included, so anything but an array is
    // replaced before the push_back below.
    if (!candidates.is_array()) {
        candidates = json::array();
    }
    // A sound not yet listed is ranked after the existing candidates: ranks 1, 2 and 3 give it 4,
    // and an empty list gives it 1. One that is already listed keeps its entry and rank.
    double worst_rank = 0.0;
    bool listed = false;
    for (const auto& candidate : candidates) {
        worst_rank = std::max(worst_rank, clip_number_or(candidate, "rank", 0.0));
        listed = listed || (candidate.is_object() &&
                            candidate.value("assetId", std::int64_t{0}) == sound.asset_id);
    }
    if (!listed) {
        candidates.push_back({{"assetId", sound.asset_id},
                              {"name", sound.name},
                              {"path", sound.path},
                              {"duration", sound.duration},
                              {"rank", worst_rank + 1}});
    }
    clip["candidates"] = std::move(candidates);
    return clip;
}

void register_edits(Router& router, const std::shared_ptr<Compositions>& compositions) {
    router.add(http::verb::put, "/chat/compositions/{id}", [compositions](const Request& request) {
        const json body = request.json();
        require_object(body);
        const auto& id = request.param("id");
        compositions->revisions.find(id);
        const json& clips = required_member(body, "clips", JsonKind::Array);
        const json& operation = required_member(body, "operation", JsonKind::Object);
        required_member(operation, "type", JsonKind::String);
        const auto head = expected_head(body);
        // The new list is checked inside the callback because the check needs the clips of the
        // head being replaced. Throwing from there stores nothing, and the issues found are
        // reported together.
        auto answer = compositions->revisions.commit(id, head, [&](const CompositionHead& current) {
            auto issues = clip_list_issues(clips, current.clips);
            if (!issues.empty()) {
                throw ValidationError(std::move(issues));
            }
            // The clips and the lead come out of the same call and have to be stored together,
            // here and in the timing route.
            auto rebased = rebase_negative_starts(clips, current.lead_ms);
            return CompositionChange{std::move(rebased.clips), rebased.lead_ms, operation};
        });
        return json_response({{"composition", std::move(answer)}});
    });

    router.add(http::verb::patch, "/chat/compositions/{id}/clips/{clipId}/timing",
               [compositions](const Request& request) {
                   const json body = request.json();
                   const auto& id = request.param("id");
                   const auto& clip_id = request.param("clipId");
                   compositions->revisions.find(id);
                   const TimingEdit timing = read_timing_edit(body);
                   const auto head = expected_head(body);
                   auto answer = compositions->revisions.commit(
                       id, head, [&](const CompositionHead& current) {
                           // The head is const, so the edit is made on a copy. `clip` points into
                           // that copy and must not be used once `clips` has been moved from
                           // below.
                           json clips = current.clips;
                           json* clip = nullptr;
                           for (auto& entry : clips) {
                               if (entry.is_object() && entry.value("id", json()) == clip_id) {
                                   clip = &entry;
                               }
                           }
                           if (clip == nullptr) {
                               clip_not_found();
                           }
                           (*clip)["startMs"] = static_cast<std::int64_t>(timing.start_ms);
                           (*clip)["sourceIn"] = timing.source_in;
                           (*clip)["sourceOut"] = timing.source_out;
                           auto rebased = rebase_negative_starts(std::move(clips), current.lead_ms);
                           return CompositionChange{std::move(rebased.clips),
                                                    rebased.lead_ms,
                                                    {{"type", "clip_timing"}, {"clipId", clip_id}}};
                       });
                   return json_response({{"composition", std::move(answer)}});
               });

    router.add(http::verb::post, "/chat/compositions/{id}/revision/{direction}",
               [compositions](const Request& request) {
                   const auto& direction = request.param("direction");
                   // Checked first because the step call treats any direction other than "undo" as
                   // a redo.
                   if (direction != "undo" && direction != "redo") {
                       throw ValidationError("Input should be 'undo' or 'redo'",
                                             {"path", "direction"}, "literal_error");
                   }
                   auto answer = compositions->revisions.step(
                       request.param("id"),
                       direction == "undo" ? RevisionStep::Undo : RevisionStep::Redo);
                   return json_response({{"composition", std::move(answer)}});
               });

    router.add(
        http::verb::post, "/chat/compositions/{id}/refine", [compositions](const Request& request) {
            const json body = request.json();
            require_object(body);
            const auto& id = request.param("id");
            compositions->revisions.find(id);
            const auto clip_id =
                required_member(body, "clipId", JsonKind::String).get<std::string>();
            const auto prompt = bounded_text(body, "prompt", kMaxPromptBytes);
            const auto head = expected_head(body);
            // The search runs inside the callback, so it sees the clip as it stands in the checked
            // head. When the clip is missing or no other sound matches, the exception leaves the
            // history untouched.
            auto answer =
                compositions->revisions.commit(id, head, [&](const CompositionHead& current) {
                    json clips = current.clips;
                    for (auto& clip : clips) {
                        if (clip.is_object() && clip.value("id", json()) == clip_id) {
                            const TurnSound sound = best_match(*compositions, clip, prompt);
                            clip = refined_clip(clip, sound);
                            // The lead is carried over unchanged because refined_clip does not
                            // touch the clip's start.
                            return CompositionChange{std::move(clips),
                                                     current.lead_ms,
                                                     {{"type", "refine_clip"},
                                                      {"clipId", clip_id},
                                                      {"assetId", sound.asset_id},
                                                      {"prompt", prompt}}};
                        }
                    }
                    clip_not_found();
                });
            return json_response({{"composition", std::move(answer)}});
        });
}

void register_outputs(Router& router, const std::shared_ptr<Compositions>& compositions) {
    router.add(http::verb::post, "/chat/compositions/{id}/preview-mix",
               [compositions](const Request& request) {
                   const json body = request.json();
                   require_object(body);
                   const auto& id = request.param("id");
                   compositions->revisions.find(id);
                   // Requires the page to name the current head, so a page showing an outdated
                   // arrangement gets a 409 instead of a mix that differs from what it displays.
                   const auto head = compositions->revisions.head(id, expected_head(body));
                   const auto muted = read_muted(body, head.clips);
                   const RenderedMix mix =
                       render_mix(*compositions, head.composition, muted, "mix-");
                   json answer = {{"path", mix.path.string()},
                                  {"durationSeconds", mix.duration_seconds},
                                  {"peakDbfs", mix.peak_dbfs},
                                  {"headRevisionId", head.composition["headRevisionId"]},
                                  {"firstAudibleSeconds", mix.first_audible_seconds}};
                   const auto starts = clip_starts(head.clips);
                   // True when a single clip is left audible, as with two of three muted, or one
                   // clip and no mutes. The answer then also carries that clip's start within the
                   // arrangement.
                   if (muted.size() + 1 == head.clips.size()) {
                       for (std::size_t i = 0; i < head.clips.size(); ++i) {
                           if (muted.count(head.clips[i].value("id", std::string())) == 0) {
                               answer["soloStartSeconds"] = starts[i];
                           }
                       }
                   }
                   return json_response(answer);
               });

    router.add(http::verb::post, "/chat/compositions/{id}/send-reaper",
               [compositions](const Request& request) {
                   const json body = request.json();
                   require_object(body);
                   const auto& id = request.param("id");
                   compositions->revisions.find(id);
                   const auto head = compositions->revisions.head(id, expected_head(body));
                   // Nothing is muted for a send. The "send-" prefix keeps this file apart from a
                   // preview of the same head, which has the same key, so the removal below cannot
                   // delete the preview.
                   const RenderedMix mix = render_mix(*compositions, head.composition, {}, "send-");
                   // A value from place is the reason for a refusal. The rendered file is then
                   // removed, and a failure to remove it is ignored so that the page still gets
                   // the 503 with that reason.
                   if (auto refused = compositions->bridge->place({mix.path})) {
                       std::error_code ignored;
                       fs::remove(mix.path, ignored);
                       throw ApiError(http::status::service_unavailable, "bridge_unavailable",
                                      *refused);
                   }
                   return json_response({{"composition", head.composition},
                                         {"safetyReductionDb", hundredths(mix.reduction_db)}});
               });

    // Logs what was done with a candidate sound for a clip. No expected head is asked for, since
    // this only adds a row and leaves the revisions alone; the clip must still be part of the
    // composition as find returns it.
    router.add(http::verb::post, "/chat/compositions/{id}/preference-event",
               [compositions](const Request& request) {
                   const json body = request.json();
                   require_object(body);
                   const auto& id = request.param("id");
                   const json composition = compositions->revisions.find(id);
                   const auto clip_id =
                       required_member(body, "clipId", JsonKind::String).get<std::string>();
                   const auto& asset = required_member(body, "assetId", JsonKind::Integer);
                   if (asset.get<std::int64_t>() <= 0) {
                       throw ValidationError("Input should be a positive integer",
                                             {"body", "assetId"}, "positive_int");
                   }
                   const auto action = bounded_text(body, "action", kMaxLabelBytes);
                   const auto origin = bounded_text(body, "origin", kMaxLabelBytes);
                   if (clip_in(composition["clips"], clip_id) == nullptr) {
                       clip_not_found();
                   }
                   compositions->store.with([&](Database& db) {
                       auto insert = db.prepare(
                           "INSERT INTO composition_candidate_events (composition_id, clip_id,"
                           " asset_id, action, origin) VALUES (?1, ?2, ?3, ?4, ?5)");
                       insert.bind(1, id)
                           .bind(2, clip_id)
                           .bind(3, asset.get<std::int64_t>())
                           .bind(4, action)
                           .bind(5, origin);
                       insert.run();
                   });
                   return json_response({{"recorded", true}});
               });
}

} // namespace

// The span points at a constant with static storage, so callers may keep it.
std::span<const Migration> composition_route_migrations() {
    return kCompositionRoutesMigrations;
}

void register_composition_routes(RouteContext& context, std::shared_ptr<BridgeSimulation> bridge) {
    auto compositions = std::make_shared<Compositions>(context, std::move(bridge));
    register_edits(context.router, compositions);
    register_outputs(context.router, compositions);
}

} // namespace quillarby::sidecar
