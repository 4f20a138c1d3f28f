/*
 * Sets up the sound library at start and answers the requests that read it. Setup builds the
 * library, settles file edits that were cut short, starts indexing and then adds the routes, in
 * that order. Search and facet requests are parsed, their scope is turned into the databases to
 * look in, and the query runs inside a store call. Requests for one sound read its row first and
 * then check that its database is still in the library. The handlers share the library through a
 * shared_ptr.
 */
#include "routes/sound_library.h"

#include "http/response.h"
#include "http/validation.h"
#include "routes/sound_databases.h"
#include "routes/sound_file_edits.h"
#include "routes/sound_images.h"
#include "settings/preferences_store.h"
#include "sound/asset_record.h"
#include "sound/file_edit_journal.h"
#include "sound/sound_library.h"
#include "sound/sound_schema.h"

#include <chrono>
#include <iostream>
#include <map>
#include <memory>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Tells the client how to read the waveform body. It has to change together with what
// pack_float32_le writes.
constexpr std::string_view kWaveformFormat = "float32-le-peaks-v2";
constexpr std::int64_t kDefaultWaveformPoints = 1200;
constexpr std::int64_t kMaxWaveformPoints = 20000;
constexpr std::int64_t kDefaultFacetLimit = 100;
constexpr std::int64_t kMaxFacetLimit = 5000;
/// Skipped files listed per database in the databases answer (the count is always complete).
constexpr std::size_t kListedSkips = 20;

// Used both for an id without a row and for a sound whose database has left the library, so the
// client sees no difference.
[[noreturn]] void asset_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Sound not found.");
}

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Makes one Server-Timing entry: "store" and 1.234 give "store;dur=1.23". The precision in %.*s is
// needed because a string_view need not end in a NUL. snprintf would cut a text of more than 63
// characters, which the short names used here do not reach.
std::string timing_entry(std::string_view name, double ms) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*s;dur=%.2f", static_cast<int>(name.size()), name.data(),
                  ms);
    return text;
}

// The state is always present, but the counters appear only once there is a report, so a client
// must cope with their absence. The report does not depend on the state: both are shown if a
// report exists during indexing.
json index_json(const SoundLibrary::DatabaseState& state) {
    json index = {{"state", state.indexing ? "indexing" : "idle"}};
    if (state.report) {
        const IndexReport& report = *state.report;
        index["found"] = report.found;
        index["indexed"] = report.indexed;
        index["unchanged"] = report.unchanged;
        index["removed"] = report.removed;
        index["skipped"] = report.skipped.size();
        index["seconds"] = report.seconds;
        // An empty error text becomes null, so a client can test for null alone.
        index["error"] = report.folder_error.empty() ? json(nullptr) : json(report.folder_error);
        json skips = json::array();
        for (std::size_t i = 0; i < report.skipped.size() && i < kListedSkips; ++i) {
            skips.push_back(
                {{"path", report.skipped[i].path}, {"reason", report.skipped[i].reason}});
        }
        index["skipped_files"] = std::move(skips);
    }
    return index;
}

// Counts for all databases in one query. A database without sounds yields no row, so a caller must
// take a missing entry as zero.
std::map<std::int64_t, std::int64_t> asset_counts(Database& db) {
    std::map<std::int64_t, std::int64_t> counts;
    auto select = db.prepare("SELECT database_id, count(*) FROM sound_assets GROUP BY database_id");
    while (select.step()) {
        counts[select.column_int64(0)] = select.column_int64(1);
    }
    return counts;
}

// Runs one page of a search and tells the client how final it is. A smart search may answer its
// first page in stages: while the stage is refining, it matches and scores like a plain search and
// gives no cursor; afterwards the wider match and the smart score apply. A client sees the
// difference in the refining member.
HttpResponse search(SoundLibrary& library, const Request& request) {
    const SearchRequest search = parse_search_request(request);
    const SearchTarget target = library.target_of(search.scope);

    const bool has_text = search.q.find_first_not_of(" \t\r\n") != std::string::npos;
    bool smart = false;
    bool any_word = false;
    SmartRefinement::Stage stage;
    std::string warning;
    if (search.smart && has_text) {
        // smart stays false here, so a short query gets the results of a plain search together
        // with the warning.
        if (too_short_for_smart_search(search.q)) {
            warning = "Smart search needs at least 3 characters.";
        } else {
            smart = true;
            // Later pages belong to the final ranking; only the first page is refined.
            stage = search.offset == 0 ? library.refinement().next(search.identity)
                                       : SmartRefinement::Stage{};
            // The final smart ranking also takes sounds that match only some of the words.
            any_word = !stage.refining;
        }
    }
    // Has to follow the block above, which decides whether a sound matching only some words
    // counts.
    const TextMatch match = has_text ? text_match(search.q, any_word) : TextMatch{};
    SearchPage page;
    // Blank text lists the scope without a text condition, but text whose match comes out empty
    // finds nothing and the store is not asked.
    if (!has_text || !match.empty()) {
        const SearchCache cache = library.search_cache();
        // The score function follows the stage and not just the smart flag, so the order of a
        // first page may change once refining is over.
        page = library.store().read([&](Database& db) {
            return search_sounds(db, search, target, match,
                                 smart && !stage.refining ? "smart_search_score" : "search_score",
                                 cache);
        });
    }
    const auto shown = static_cast<std::int64_t>(page.records.size());
    json next_cursor = nullptr;
    // While refining no cursor is given: the next page would come from another ranking and could
    // repeat or skip sounds. Otherwise offset 50 with 50 shown of 120 leads to 100, and the last
    // 20 lead to null.
    if (!stage.refining && search.offset + shown < page.total && shown > 0) {
        next_cursor = encode_search_cursor(search.offset + shown, search.identity);
    }
    // Without a warning the member is an empty string, whereas expansion and a missing cursor are
    // null.
    return json_response({
        {"records", std::move(page.records)},
        {"total", page.total},
        {"next_cursor", std::move(next_cursor)},
        {"expansion", nullptr},
        {"warning", warning},
        {"smart", smart},
        {"refining", stage.refining},
        {"workflow_pending", stage.pending},
        {"query", search.q},
    });
}

// Lists the values of one column within the scope, each with its count. The checks run from the
// field to the limit, so the first bad parameter decides the error.
HttpResponse facets(SoundLibrary& library, const Request& request) {
    const auto field = request.query("field");
    if (!field || field->empty()) {
        throw ValidationError("Field required", {"query", "field"}, "missing");
    }
    // The client's text only selects a known column; the query is given the column found, not the
    // text itself.
    const SoundColumn* column = find_sound_column(*field);
    if (column == nullptr) {
        throw ValidationError("Unknown facet field " + *field, {"query", "field"}, "value_error");
    }
    const auto limit = query_integer(request, "limit").value_or(kDefaultFacetLimit);
    // Also makes the later cast to int lossless, since the parsed limit is wider than an int may
    // be.
    if (limit < 1 || limit > kMaxFacetLimit) {
        throw ValidationError("Input should be between 1 and " + std::to_string(kMaxFacetLimit),
                              {"query", "limit"}, "less_than_equal");
    }
    const SearchScope scope = parse_search_scope(request);
    const SearchTarget target = library.target_of(scope);
    const auto values = library.store().read([&](Database& db) {
        return facet_values(db, *column, scope, target, static_cast<int>(limit));
    });
    json list = json::array();
    for (const auto& value : values) {
        json shown = value.value;
        // Values arrive as text. For a number column the text is parsed, so that JSON carries
        // 48000 and not "48000". Parsing with exceptions off gives a discarded value on failure,
        // and the text is then sent as it is.
        if (column->kind == ColumnKind::Number) {
            shown = json::parse(value.value, nullptr, false);
            if (shown.is_discarded()) {
                shown = value.value;
            }
        }
        list.push_back({{"value", std::move(shown)}, {"count", value.count}});
    }
    return json_response({{"field", *field}, {"values", std::move(list)}});
}

// Sends the stored peaks as raw floats, with the channels, points and duration needed to read them
// in the headers. The picture of the sound is reduced to the requested number of points, not
// computed from the audio here.
HttpResponse waveform(SoundLibrary& library, const Request& request) {
    const auto started = Clock::now();
    const std::int64_t id = request.param_int("id");
    const auto points = query_integer(request, "maxPoints").value_or(kDefaultWaveformPoints);
    if (points < 1 || points > kMaxWaveformPoints) {
        throw ValidationError("Input should be between 1 and " + std::to_string(kMaxWaveformPoints),
                              {"query", "maxPoints"}, "less_than_equal");
    }
    // The priority is checked against its two names and has no effect on the answer.
    if (const auto priority = request.query("priority");
        priority && *priority != "foreground" && *priority != "background") {
        throw ValidationError("Input should be 'foreground' or 'background'", {"query", "priority"},
                              "literal_error");
    }
    auto stored = library.store().with([&](Database& db) { return load_waveform(db, id); });
    if (!stored || !library.database(stored->database_id)) {
        asset_not_found();
    }
    // Measured from the start of the handler, so the parameter checks are included in the store
    // time.
    const double store_ms = milliseconds_since(started);

    const auto pack_started = Clock::now();
    Peaks peaks;
    // A sound without stored peaks is not an error: it is answered with status 200, its channel
    // count and duration, and no peak values.
    if (stored->peaks) {
        peaks = reduce_peaks(*stored->peaks, static_cast<int>(points));
    } else {
        peaks.channels = stored->channels;
    }
    HttpResponse response{http::status::ok, 11};
    response.body() = pack_float32_le(peaks.values);
    // Taken before the headers are written, so this entry covers reducing and packing only.
    const double pack_ms = milliseconds_since(pack_started);

    response.set(http::field::content_type, "application/octet-stream");
    response.set("X-Waveform-Format", kWaveformFormat);
    // A stored count of zero is sent as 1, so a client may divide by it.
    response.set("X-Waveform-Channels", std::to_string(std::max(peaks.channels, 1)));
    response.set("X-Waveform-Points", std::to_string(peaks.points));
    // Dumped as JSON, a floating-point number keeps the digits needed to read back the same value;
    // std::to_string would stop at six decimals.
    response.set("X-Waveform-Duration", json(stored->duration).dump());
    response.set("Server-Timing", timing_entry("store", store_ms) + ", " +
                                      timing_entry("pack", pack_ms) + ", " +
                                      timing_entry("total", milliseconds_since(started)));
    return response;
}

} // namespace

// The span does not own the migrations, so the storage behind it must outlive whoever uses them.
std::span<const Migration> sound_library_migrations() {
    return sound_index_migrations();
}

// Every handler captures the shared_ptr by value and so keeps the library alive. The file edit
// setup is moved into its routes near the end and must not be used after that.
void register_sound_library_routes(Router& router, std::shared_ptr<SoundLibrary> library,
                                   FileEditSetup file_edits) {
    router.add(http::verb::get, "/sound-library/databases", [library](const Request&) {
        // Read before the list of databases is taken. One that appears in between has no count yet
        // and is shown with 0.
        const auto counts = library->store().read([](Database& db) { return asset_counts(db); });
        json list = json::array();
        for (const auto& state : library->databases()) {
            const auto count = counts.find(state.row.id);
            // The import members are fixed, so a database counts as usable while it is still being
            // indexed; progress is found under index.
            list.push_back({
                {"id", state.row.id},
                {"name", state.row.name},
                {"asset_count", count == counts.end() ? 0 : count->second},
                {"import_state", "available"},
                {"available_for_use", true},
                {"active_import_job_ids", json::array()},
                {"index", index_json(state)},
            });
        }
        return json_response({{"databases", std::move(list)}});
    });

    router.add(http::verb::get, "/sound-library/sources", [library](const Request& request) {
        const auto only = query_integer(request, "databaseId");
        // An unknown id is refused, so an empty list of roots means that there are no folders and
        // not that the id was wrong.
        if (only && !library->database(*only)) {
            throw ApiError(http::status::not_found, "not_found", "Sound database not found.");
        }
        // A database's library folder (a database made by a page has none) and the folders
        // and files imported into it.
        json roots = json::array();
        for (const auto& state : library->databases()) {
            if (!only || *only == state.row.id) {
                for (const auto& folder : library->folders_of(state.row.id)) {
                    roots.push_back(folder.string());
                }
            }
        }
        return json_response({{"roots", std::move(roots)}});
    });

    router.add(http::verb::get, "/sound-library/search",
               [library](const Request& request) { return search(*library, request); });
    router.add(http::verb::get, "/sound-library/facets",
               [library](const Request& request) { return facets(*library, request); });

    router.add(http::verb::get, "/sound-library/assets/{id}", [library](const Request& request) {
        const std::int64_t id = request.param_int("id");
        json edits;
        // Record and edits are fetched in one store call. The edits stay unset when there is no
        // row, which does no harm because the 404 is thrown before they are used.
        auto record = library->store().with([&](Database& db) -> std::optional<json> {
            auto select = db.prepare("SELECT " + asset_select_list() +
                                     " FROM sound_assets a WHERE a.id = ?1");
            select.bind(1, id);
            if (!select.step()) {
                return std::nullopt;
            }
            // Another statement does not move select, which stays on its row until it is stepped
            // again, so the record can still be built from it.
            edits = stored_metadata_edits(db, id);
            return asset_record(select);
        });
        // The database is known only from the record, so this check has to come after the read. It
        // relies on asset_record writing database_id as an integer.
        if (!record || !library->database((*record)["database_id"].get<std::int64_t>())) {
            asset_not_found();
        }
        return json_response({{"asset", std::move(*record)}, {"metadataEdits", std::move(edits)}});
    });

    router.add(http::verb::get, "/sound-library/assets/{id}/waveform",
               [library](const Request& request) { return waveform(*library, request); });

    register_sound_image_routes(router, library);
    register_sound_file_edit_routes(router, library, std::move(file_edits));
    register_sound_database_routes(router, library);
}

std::shared_ptr<SoundLibrary> register_sound_library_routes(RouteContext& context) {
    // Passed to the library's constructor and printed afterwards, so what it reports reaches the
    // log before recovery starts.
    std::vector<std::string> notices;
    auto library = std::make_shared<SoundLibrary>(context.store, context.config.sound_library_dirs,
                                                  notices, library_folders_of(context));
    for (const auto& notice : notices) {
        std::cerr << "quillarby-sidecar: " << notice << std::endl;
    }
    // Must come before indexing starts, or the index could take in names from half-finished
    // renames and unfinished copies.
    const auto recovery = recover_file_edits(context.store, library->folders());
    // A start with nothing to settle adds no line to the log.
    if (recovery.renames_finished + recovery.renames_undone + recovery.copies_removed +
            recovery.kept_for_absent_folders >
        0) {
        std::cerr << "quillarby-sidecar: file edits cut short: " << recovery.renames_finished
                  << " rename(s) finished, " << recovery.renames_undone << " undone, "
                  << recovery.copies_removed << " unfinished WAVE copy(ies) removed, "
                  << recovery.kept_for_absent_folders
                  << " kept until their folder can be seen again" << std::endl;
    }
    library->start_indexing();
    FileEditSetup file_edits{file_work_of(context), nullptr, {}};
    // The step hook is replaced only when a crash point is configured; a normal run keeps the
    // initial value.
    if (!context.config.test_crash_at.empty()) {
        file_edits.step = crash_at_step(context.config.test_crash_at);
    }
    // The library is copied, not moved, because it is also returned to the caller.
    register_sound_library_routes(context.router, library, std::move(file_edits));
    return library;
}

} // namespace quillarby::sidecar
