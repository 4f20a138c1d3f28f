/*
 * Serves the plug-in library: it combines a catalogue held in memory with the user's edits,
 * pictures and imports from the database, and answers as JSON. Plug-ins listed by a host scan join
 * the catalogue and are saved, so the next start finds them again. Captures run as jobs that
 * either move on with the clock whenever a request asks, or are worked off by threads that run the
 * host. `mutex_` guards the catalogue, jobs and settings, and is released while the host runs; a
 * scan takes `scan_mutex_` before it. Helpers such as `record` and `entry` expect their caller to
 * hold `mutex_`, while the request methods lock it themselves and so must not be called with it
 * held.
 */
#include "plugins/plugin_library_service.h"

#include "http/response.h"
#include "plugins/picture_bytes.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// The device-category keys the pages store.
constexpr std::array<std::string_view, 23> kCategoryKeys = {
    "低音", "通道条", "延迟",     "失真与饱和", "鼓",   "动态处理",   "均衡器", "滤波器",
    "和声", "调制",   "多重效果", "钢琴与键盘", "音高", "混响",       "采样器", "声场",
    "工具", "合成器", "吉他",     "分析",       "母带", "混响与延迟", "其他"};

// The values the `importOutcome` test setting accepts. "partial" inserts just the first plug-in,
// "unknown" does the whole import but answers that it is unconfirmed, and "not_dispatched" refuses
// a new import before anything is written.
const std::set<std::string, std::less<>> kImportOutcomes = {"completed", "partial", "unknown",
                                                            "not_dispatched"};

// Works byte by byte, so a UTF-8 character becomes one escape per byte: "é" (C3 A9) gives
// "%C3%A9". A slash becomes "%2F", which keeps an id within one segment of the picture's URL path.
std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // The cast matters where `char` is signed: `isalnum` is undefined for negative values
        // other than EOF, and a negative byte shifted right would index before the start of
        // `kHex`.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            // The high four bits give the first digit and the low four the second: a space, 0x20,
            // gives '2' and '0'.
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

// Never returns, so callers use it as a guard and need no `return` after it.
[[noreturn]] void bridge_disconnected() {
    throw ApiError(http::status::service_unavailable, "bridge_disconnected",
                   "REAPER Bridge is disconnected.");
}

// One row of `plugin_pictures`. `bytes` stays empty when the row was read without them, so an
// empty value there does not mean that the picture has no data.
struct StoredPicture {
    std::string media_type;
    std::string bytes;
    int width = 0;
    int height = 0;
    std::string source;
    std::int64_t version = 0;
};

// Leaving out the bytes lets a listing read each picture's size and version without loading the
// image itself. The `bytes` column comes last in the longer query, so columns 0 to 4 mean the same
// in both.
std::optional<StoredPicture> stored_picture(Database& db, const std::string& id, bool with_bytes) {
    auto query = db.prepare(with_bytes ? "SELECT media_type, width, height, source, version, bytes "
                                         "FROM plugin_pictures WHERE plugin_id = ?1"
                                       : "SELECT media_type, width, height, source, version "
                                         "FROM plugin_pictures WHERE plugin_id = ?1");
    query.bind(1, id);
    if (!query.step()) {
        return std::nullopt;
    }
    // Column 5 exists only in the query with bytes, so it must not be read otherwise.
    StoredPicture picture{query.column_text(0),
                          with_bytes ? query.column_blob(5) : std::string(),
                          static_cast<int>(query.column_int64(1)),
                          static_cast<int>(query.column_int64(2)),
                          query.column_text(3),
                          query.column_int64(4)};
    return picture;
}

/// Whether a stored picture the user uploaded gives way to the one being written.
enum class ManualPicture { Keep, Replace };

// Inserts the picture with version 1 or overwrites the plug-in's row and raises its version by
// one. The version is part of the picture's URL, so an overwritten picture gets a new address and
// a cached copy of the old one is not shown.
void write_picture(Database& db, const std::string& id, const PictureInfo& info,
                   const std::string& bytes, const std::string& source, ManualPicture manual) {
    // The optional WHERE belongs to the DO UPDATE part. With `Keep`, a conflict with a "manual"
    // row changes nothing, not even the version, while a plug-in without a row still gets one.
    auto statement = db.prepare(
        std::string("INSERT INTO plugin_pictures (plugin_id, media_type, bytes, width, height, "
                    "source, version) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1) ON CONFLICT (plugin_id) DO UPDATE SET "
                    "media_type = ?2, bytes = ?3, width = ?4, height = ?5, source = ?6, "
                    "version = version + 1") +
        (manual == ManualPicture::Keep ? " WHERE plugin_pictures.source <> 'manual'" : ""));
    statement.bind(1, id).bind(2, info.media_type).bind_blob(3, bytes.data(), bytes.size());
    statement.bind(4, info.width).bind(5, info.height).bind(6, source);
    statement.run();
}

/// Whether a capture job takes a new picture of a build whose picture has this source and
/// freshness (none: no picture). A build without a picture or with an outdated one is captured;
/// one whose picture is current or borrowed from another build only with `force`; a picture the
/// user uploaded never, only a recapture of that build replaces it.
bool capture_wanted(const std::optional<std::pair<std::string, std::string>>& picture, bool force) {
    if (!picture) {
        return true;
    }
    const auto& [source, freshness] = *picture;
    if (source == "manual") {
        return false;
    }
    return force || freshness == "stale";
}

// The edits are written with UPDATE, which would silently do nothing without a row. An existing
// row is left as it is, so setting one edit does not clear the others.
void ensure_edit_row(Database& db, const std::string& id) {
    db.prepare("INSERT OR IGNORE INTO plugin_edits (plugin_id) VALUES (?1)").bind(1, id).run();
}

// Judges the file by its content, not its extension. A file that cannot be read or recognised gets
// the generic binary type.
std::string media_type_of(const std::filesystem::path& file) {
    const auto bytes = read_file_bytes(file);
    const auto info = bytes ? recognise_picture(*bytes) : std::nullopt;
    return info ? info->media_type : "application/octet-stream";
}

} // namespace

PluginLibraryService::PluginLibraryService(Store& store, PluginCatalogue catalogue,
                                           PluginClock clock,
                                           std::chrono::milliseconds capture_step,
                                           std::unique_ptr<PluginHostRunner> host,
                                           std::size_t host_workers)
    : store_(store), catalogue_(std::move(catalogue)), clock_(std::move(clock)),
      jobs_(capture_step), host_(std::move(host)) {
    // The saved entries are loaded before the first worker starts, since loading changes the
    // catalogue without taking `mutex_`. Without a host there are no workers and no saved entries
    // in the catalogue.
    if (host_) {
        load_host_entries();
        // A worker count of 0 still gives one worker; otherwise host jobs would be queued and
        // never taken.
        for (std::size_t i = 0; i < std::max<std::size_t>(1, host_workers); ++i) {
            workers_.emplace_back([this](std::stop_token stop) { capture_worker(stop); });
        }
    }
}

PluginLibraryService::~PluginLibraryService() {
    // The host is stopped first, which kills its running processes. Joining the threads before
    // that could mean waiting until a capture or scan ends by itself or times out.
    stop_host();
    workers_.clear(); // asks each worker to stop and joins it
    // Holding this mutex while joining cannot deadlock, because the scan thread takes only
    // `scan_mutex_` and `mutex_`.
    std::lock_guard lock(joined_scan_mutex_);
    if (scan_thread_.joinable()) {
        scan_thread_.join();
    }
}

// Takes none of the service's locks, so it gets through to the host even while a scan or capture
// is under way.
void PluginLibraryService::stop_host() {
    if (host_) {
        host_->stop();
    }
}

// Requests that arrive during a scan share its future and get the same answer or the same
// exception. A finished scan is not reused: the next request starts a new one.
std::shared_future<json> PluginLibraryService::start_or_join_scan() {
    std::lock_guard lock(joined_scan_mutex_);
    // `valid()` has to be asked first, because waiting on a future that was never assigned is
    // undefined. The wait of zero seconds only asks whether the answer is there.
    if (joined_scan_.valid() &&
        joined_scan_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return joined_scan_;
    }
    if (scan_thread_.joinable()) {
        scan_thread_.join(); // its scan is answered: the thread is ending
    }
    // The shared future is taken before the promise moves into the thread. The lambda is `mutable`
    // because setting the answer changes the promise it owns.
    std::promise<json> answer;
    joined_scan_ = answer.get_future().share();
    scan_thread_ = std::jthread([this, answer = std::move(answer)]() mutable {
        try {
            answer.set_value(scan());
        } catch (...) {
            // An exception leaving the thread's function would end the process; passed on this
            // way, it is thrown to whoever reads the future.
            answer.set_exception(std::current_exception());
        }
    });
    return joined_scan_;
}

namespace {

// The `plugin_meta` row with the plug-ins of the last completed host scan, as a JSON array.
constexpr const char* kHostEntriesKey = "host_entries";

/// The fields that name and describe an entry, alike in its stored form and in its record.
json described_entry_json(const CatalogueEntry& entry) {
    return {{"id", entry.id},
            {"name", entry.name},
            {"creator", entry.creator},
            {"category", entry.category},
            {"function", entry.function},
            {"format", entry.format},
            {"source", entry.source}};
}

// Adds the module and class id, without which a loaded entry could not be captured. The key names
// must match those `load_host_entries` reads, or the field comes back empty after a restart.
json host_entry_json(const CatalogueEntry& entry) {
    json stored = described_entry_json(entry);
    stored["fileVersion"] = entry.file_version;
    stored["module"] = entry.host_module.string();
    stored["classId"] = entry.host_class_id;
    return stored;
}

} // namespace

// Brings back the plug-ins of the last host scan, so they can be listed and captured without
// scanning again. Entries that are already in the catalogue keep their place.
void PluginLibraryService::load_host_entries() {
    const auto stored = store_.with([](Database& db) -> std::string {
        auto query = db.prepare("SELECT value FROM plugin_meta WHERE key = ?1");
        query.bind(1, kHostEntriesKey);
        return query.step() ? query.column_text(0) : std::string();
    });
    // Parsing is told not to throw: damaged text gives a discarded value, which is not an array,
    // so the service starts without saved plug-ins instead of failing.
    const auto document = json::parse(stored, nullptr, false);
    if (!document.is_array()) {
        return;
    }
    std::set<std::string> known;
    for (const auto& each : catalogue_.entries) {
        known.insert(each.id);
    }
    for (const auto& value : document) {
        if (!value.is_object()) {
            continue;
        }
        CatalogueEntry entry;
        const auto text = [&](const char* key) { return json_text(value, key); };
        entry.id = text("id");
        entry.name = text("name");
        entry.creator = text("creator");
        entry.category = text("category");
        entry.function = text("function");
        entry.format = text("format");
        entry.source = text("source");
        entry.file_version = text("fileVersion");
        entry.host_module = text("module");
        entry.host_class_id = text("classId");
        // The insertion comes last in the condition, so an entry rejected for a missing id or
        // module does not reserve its id. For a repeated id the first entry wins.
        if (!entry.id.empty() && !entry.host_module.empty() && known.insert(entry.id).second) {
            catalogue_.entries.push_back(std::move(entry));
        }
    }
}

// Swaps the host's whole share of the catalogue, so a plug-in the new scan did not find
// disappears, while entries from elsewhere stay. The vector is rearranged, which invalidates
// references obtained from `entry` before the call.
void PluginLibraryService::replace_host_entries(std::vector<CatalogueEntry> entries) {
    // A non-empty `host_module` is what marks an entry as listed by the host.
    std::erase_if(catalogue_.entries,
                  [](const CatalogueEntry& each) { return !each.host_module.empty(); });
    std::set<std::string> known;
    for (const auto& each : catalogue_.entries) {
        known.insert(each.id);
    }
    json stored = json::array();
    for (auto& entry : entries) {
        if (known.insert(entry.id).second) {
            // The entry is turned into JSON before it is moved from; the other order would save
            // empty fields.
            stored.push_back(host_entry_json(entry));
            catalogue_.entries.push_back(std::move(entry));
        }
    }
    store_.with([&](Database& db) {
        // Written even when the array is empty, so that a scan without results also clears the
        // saved list and old plug-ins do not return at the next start.
        db.prepare("INSERT OR REPLACE INTO plugin_meta (key, value) VALUES (?1, ?2)")
            .bind(1, kHostEntriesKey)
            .bind(2, stored.dump())
            .run();
    });
}

// Returns a reference into the catalogue's vector. It holds only until the entries change, so it
// must not be used after `mutex_` has been released.
const CatalogueEntry& PluginLibraryService::entry(const std::string& id) const {
    const auto found = std::find_if(catalogue_.entries.begin(), catalogue_.entries.end(),
                                    [&](const CatalogueEntry& each) { return each.id == id; });
    if (found == catalogue_.entries.end()) {
        throw ApiError(http::status::not_found, "plugin_not_found", "No plug-in " + id + ".");
    }
    return *found;
}

// Used for its exception alone. Called before anything is written, it makes one unknown id refuse
// the whole request.
void PluginLibraryService::require_known(const std::vector<std::string>& ids) const {
    for (const auto& id : ids) {
        entry(id);
    }
}

// Only the presence of the row counts, not its value.
bool PluginLibraryService::scanned() {
    return store_.with([](Database& db) {
        auto query = db.prepare("SELECT 1 FROM plugin_meta WHERE key = 'scanned'");
        return query.step();
    });
}

// Two independent conditions: an unlisted entry needs `include_hidden`, and an entry marked
// `after_scan` needs a finished scan, which `include_hidden` does not replace. The database is
// asked only for the latter kind.
bool PluginLibraryService::visible(const CatalogueEntry& entry, bool include_hidden) {
    return (entry.listed || include_hidden) && (!entry.after_scan || scanned());
}

// Builds the answer in layers: catalogue values first, then the user's edits, the picture, and
// finally what the capture jobs know, which overrides the catalogue's capture status.
json PluginLibraryService::record(const CatalogueEntry& entry) {
    json answer = described_entry_json(entry);
    answer["favorite"] = false;
    answer["captureStatus"] = entry.capture_status;
    if (!entry.capture_error.empty()) {
        answer["captureError"] = entry.capture_error;
    }
    if (!entry.file_version.empty()) {
        answer["binaryFingerprint"] = {{"fileVersion", entry.file_version}};
    }
    store_.with([&](Database& db) {
        auto edits = db.prepare("SELECT favorite, category_overrides, description FROM "
                                "plugin_edits WHERE plugin_id = ?1");
        edits.bind(1, entry.id);
        if (edits.step()) {
            answer["favorite"] = edits.column_int64(0) != 0;
            // A NULL column leaves the key out, which lets the reader tell "no override" from a
            // chosen list. The same holds for the description below.
            if (!edits.is_null(1)) {
                answer["categoryOverrides"] = json::parse(edits.column_text(1));
            }
            if (!edits.is_null(2)) {
                answer["description"] = edits.column_text(2);
            }
        }
        // Catalogue pictures use version 0 and stored ones start at 1, so the first stored picture
        // already changes the URL from "?v=0" to "?v=1".
        const auto url_base = "/plugins/" + percent_encode(entry.id) + "/image?v=";
        // A stored picture hides the catalogue's own and always counts as current.
        if (const auto picture = stored_picture(db, entry.id, false)) {
            answer["image"] = {{"url", url_base + std::to_string(picture->version)},
                               {"width", picture->width},
                               {"height", picture->height},
                               {"source", picture->source},
                               {"freshness", "current"},
                               {"stale", false},
                               {"fileVersion", entry.file_version}};
        } else if (entry.picture) {
            answer["image"] = {{"url", url_base + "0"},
                               {"width", entry.picture->width},
                               {"height", entry.picture->height},
                               {"source", entry.picture->source},
                               {"freshness", entry.picture->freshness},
                               {"stale", entry.picture->freshness == "stale"},
                               {"fileVersion", entry.file_version}};
        }
    });
    // A status from a job still under way comes before the last finished result, so a plug-in
    // being captured again does not show its old outcome.
    if (const auto pending = jobs_.pending_status(entry.id); !pending.empty()) {
        answer["captureStatus"] = pending;
    } else if (const auto* result = jobs_.last_result(entry.id)) {
        answer["captureStatus"] = result->status;
        if (!result->reason.empty()) {
            answer["captureError"] = result->reason;
        }
    }
    return answer;
}

// Keeps the order of the ids, and an id given twice appears twice.
json PluginLibraryService::records(const std::vector<std::string>& ids) {
    json answer = json::array();
    for (const auto& id : ids) {
        answer.push_back(record(entry(id)));
    }
    return answer;
}

// Clock-driven jobs have no thread: their progress is worked out when a request asks, and the
// plug-ins reported as done get their picture here. Methods that show or change jobs therefore
// call this first.
void PluginLibraryService::advance_captures() {
    for (const auto& id : jobs_.advance(clock_(), settings_.bridge_ready)) {
        store_capture_picture(id);
    }
}

// Every plug-in captured without the host gets the same configured picture. If none is configured
// or its file cannot be read, the plug-in's present picture stays.
void PluginLibraryService::store_capture_picture(const std::string& id, bool recapture) {
    if (!catalogue_.capture_picture) {
        return;
    }
    const auto bytes = read_file_bytes(catalogue_.capture_picture->file);
    if (bytes) {
        store_host_picture(id, *bytes, recapture);
    }
}

void PluginLibraryService::store_host_picture(const std::string& id, const std::string& png,
                                              bool recapture) {
    // Data that is not a recognisable picture is dropped without an error, and the picture stored
    // before remains.
    const auto info = recognise_picture(png);
    if (!info) {
        return;
    }
    // A job's capture never replaces an uploaded picture; the user's recapture of the build does.
    const auto manual = recapture ? ManualPicture::Replace : ManualPicture::Keep;
    store_.with([&](Database& db) { write_picture(db, id, *info, png, "capture", manual); });
}

// Gives `capture_wanted` its input. A stored capture yields {"capture", "current"}, which is
// captured again only with `force`; a catalogue picture marked "stale" is captured without it.
std::optional<std::pair<std::string, std::string>>
PluginLibraryService::picture_state(const CatalogueEntry& entry) {
    if (const auto stored =
            store_.with([&](Database& db) { return stored_picture(db, entry.id, false); })) {
        return std::pair{stored->source, std::string("current")};
    }
    if (entry.picture) {
        return std::pair{entry.picture->source, entry.picture->freshness};
    }
    return std::nullopt;
}

// Serves as the workers' wait condition, so it runs under `mutex_` and has effects: it settles
// items that need no host run on its way to the first one that does. False means there is nothing
// to take at the moment.
bool PluginLibraryService::claim_host_item(std::string& job_id, CatalogueEntry& claimed) {
    auto* job = jobs_.live();
    if (job == nullptr || !job->host) {
        return false;
    }
    for (auto& item : job->items) {
        // `in_flight_` goes by plug-in, not by job, so a plug-in whose run for an earlier job has
        // not ended is not given to a second worker.
        if (!item.status.empty() || in_flight_.contains(item.plugin_id)) {
            continue;
        }
        // Looked up afresh because a scan may have replaced the entries since the job was queued.
        const auto found =
            std::find_if(catalogue_.entries.begin(), catalogue_.entries.end(),
                         [&](const CatalogueEntry& each) { return each.id == item.plugin_id; });
        if (found == catalogue_.entries.end() || found->host_module.empty()) {
            // A catalogue-folder plug-in, or one a later scan no longer lists: no host run.
            item.status = found == catalogue_.entries.end() ? "skipped" : item.outcome;
            // A plug-in that the host does not list takes the outcome its item was queued with;
            // only "ready" also brings the configured picture.
            if (found == catalogue_.entries.end()) {
                item.reason = "The plug-in is no longer listed.";
            } else if (item.status == "ready") {
                store_capture_picture(item.plugin_id);
            }
            continue;
        }
        // Marked before the worker releases the lock, or another worker could take the same
        // plug-in.
        in_flight_.insert(item.plugin_id);
        item.started = true;
        job_id = job->id;
        // A copy, since the host works on it without the lock while a scan may replace the
        // catalogue.
        claimed = *found;
        return true;
    }
    // Needed for jobs whose last items were settled in the loop above: no run ends for them, so
    // `finish_host_item` would not close the job. While `completed()` is below the number of
    // items, the job stays open.
    if (job->completed() == job->items.size()) {
        job->status = "completed";
    }
    return false;
}

void PluginLibraryService::finish_host_item(const std::string& job_id, const std::string& plugin_id,
                                            const HostCapture& capture) {
    // Cleared before the job is looked up, so that the plug-in can be captured again even if its
    // job is gone.
    in_flight_.erase(plugin_id);
    auto* job = jobs_.find(job_id);
    if (job == nullptr) {
        return;
    }
    for (auto& item : job->items) {
        // An item that received a status while the host was running keeps it.
        if (item.plugin_id == plugin_id && item.status.empty()) {
            item.started = false;
            item.status = capture.error.empty() ? "ready" : "failed";
            item.reason = capture.error;
            break;
        }
    }
    // Depends on the capture alone: a good picture is stored even if the item was settled in the
    // meantime.
    if (capture.error.empty()) {
        store_host_picture(plugin_id, capture.png);
    }
    // The `live()` check keeps a job that was ended during the run, for instance by a cancel, from
    // being turned into a completed one.
    if (job->live() && job->completed() == job->items.size()) {
        job->status = "completed";
    }
}

// Holds the lock except while waiting and while the host runs, so claiming and finishing an item
// are each one undivided step for the other threads.
void PluginLibraryService::capture_worker(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::string job_id;
        CatalogueEntry claimed;
        // The wait tests the condition before it sleeps, and once more after a stop request. It
        // gives false only when a stop was requested and nothing could be claimed; items still
        // claimed after that meet a stopped host, which refuses new runs.
        if (!host_work_.wait(lock, stop, [&] { return claim_host_item(job_id, claimed); })) {
            return; // asked to stop
        }
        // A capture can last up to the host's timeout, 60 seconds by default. Requests and other
        // workers go on in that time.
        lock.unlock();
        const auto capture = host_->capture(claimed);
        lock.lock();
        finish_host_item(job_id, claimed.id, capture);
        // The finished plug-in has left `in_flight_`, so an item that was passed over because of
        // it may now be free for a waiting worker.
        host_work_.notify_all();
    }
}

json PluginLibraryService::library(bool include_hidden) {
    std::lock_guard lock(mutex_);
    advance_captures();
    json plugins = json::array();
    for (const auto& each : catalogue_.entries) {
        if (visible(each, include_hidden)) {
            plugins.push_back(record(each));
        }
    }
    return {{"plugins", std::move(plugins)}, {"bridgeReady", settings_.bridge_ready}};
}

// Without a host, a scan only sets the mark that makes the `after_scan` entries visible.
json PluginLibraryService::scan() {
    if (host_) {
        return scan_with_host();
    }
    {
        // The inner block ends the lock before `library`, which takes the same mutex.
        std::lock_guard lock(mutex_);
        store_.with([](Database& db) {
            db.exec("INSERT OR REPLACE INTO plugin_meta (key, value) VALUES ('scanned', '1')");
        });
    }
    return library(false);
}

// A host that cannot run is not an error: the answer says why under "scan", the plug-ins known so
// far are kept, and the library still counts as scanned.
json PluginLibraryService::scan_with_host() {
    // One scan at a time; the catalogue stays readable while the host lists the modules.
    std::lock_guard scan_lock(scan_mutex_);
    json outcome;
    if (const auto reason = host_->unavailable_reason()) {
        outcome = {{"status", "unavailable"}, {"reason", *reason}};
    } else {
        auto listed = host_->scan();
        if (listed.stopped) {
            // The stand-in is stopping: a list cut short would drop the plug-ins it missed.
            throw ApiError(http::status::service_unavailable, "unavailable",
                           "The sidecar is stopping; the plug-in scan was not finished.");
        }
        // Built before the entries are moved out below, when their count is still right. "plugins"
        // counts what the host listed, including ids that `replace_host_entries` then drops as
        // duplicates.
        outcome = {{"status", "completed"},
                   {"modules", listed.modules},
                   {"plugins", listed.entries.size()},
                   {"failures", listed.failures}};
        if (listed.modules == 0) {
            outcome["reason"] = "No plug-in modules (.clap, .vst3, .dll) in the plug-in folders.";
        }
        // Taken only once the listing is complete, so readers see either the old list or the new
        // one.
        std::lock_guard lock(mutex_);
        replace_host_entries(std::move(listed.entries));
    }
    std::cerr << "quillarby-sidecar: plug-in scan: " << outcome.dump() << std::endl;
    {
        std::lock_guard lock(mutex_);
        store_.with([](Database& db) {
            db.exec("INSERT OR REPLACE INTO plugin_meta (key, value) VALUES ('scanned', '1')");
        });
    }
    auto answer = library(false);
    answer["scan"] = std::move(outcome);
    return answer;
}

json PluginLibraryService::hardware() const {
    return {{"devices", json::array()}};
}

// Only the database changes; `record` then reads the edit back, so the answer shows what was
// stored.
json PluginLibraryService::set_favorite(const std::string& id, bool favorite) {
    std::lock_guard lock(mutex_);
    const auto& found = entry(id);
    store_.with([&](Database& db) {
        ensure_edit_row(db, id);
        db.prepare("UPDATE plugin_edits SET favorite = ?2 WHERE plugin_id = ?1")
            .bind(1, id)
            .bind(2, favorite ? 1 : 0)
            .run();
    });
    return record(found);
}

// Sets the same categories for all the ids, or clears the override when `categories` has no value.
// All checks come before the first write, so a refused request changes nothing.
json PluginLibraryService::set_categories(
    const std::vector<std::string>& ids,
    const std::optional<std::vector<std::string>>& categories) {
    std::lock_guard lock(mutex_);
    require_known(ids);
    std::optional<std::string> stored;
    if (categories) {
        for (const auto& key : *categories) {
            if (std::find(kCategoryKeys.begin(), kCategoryKeys.end(), key) == kCategoryKeys.end()) {
                throw ApiError(http::status::unprocessable_entity, "unknown_category",
                               "Unknown device category " + key + ".");
            }
        }
        // An empty list is refused because clearing is asked for by giving no list at all.
        if (categories->empty()) {
            throw ApiError(http::status::unprocessable_entity, "no_category",
                           "Choose at least one device category.");
        }
        stored = json(*categories).dump();
    }
    store_.with([&](Database& db) {
        // One transaction for all the ids, committed only after the last update, so a failure
        // midway does not leave a committed part.
        Transaction transaction(db);
        for (const auto& id : ids) {
            ensure_edit_row(db, id);
            auto update = db.prepare("UPDATE plugin_edits SET category_overrides = ?2 "
                                     "WHERE plugin_id = ?1");
            update.bind(1, id);
            // NULL removes the override, and `record` then leaves the key out.
            stored ? update.bind(2, *stored) : update.bind(2, nullptr);
            update.run();
        }
        transaction.commit();
    });
    return records(ids);
}

json PluginLibraryService::set_descriptions(const std::vector<std::string>& ids,
                                            const std::string& description) {
    std::lock_guard lock(mutex_);
    require_known(ids);
    // Counted in characters as the pages count them (UTF-16 units for the text they send is
    // close enough for a limit; code points are counted here).
    const auto characters = std::count_if(description.begin(), description.end(), [](char c) {
        // Counts every byte except UTF-8 continuation bytes, which have the form 10xxxxxx. For "é"
        // (C3 A9), C3 & C0 is C0 and counts, A9 & C0 is 80 and does not: one character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    if (static_cast<std::size_t>(characters) > kMaxDescriptionLength) {
        throw ApiError(http::status::unprocessable_entity, "description_too_long",
                       "A description has at most 2000 characters.");
    }
    store_.with([&](Database& db) {
        Transaction transaction(db);
        for (const auto& id : ids) {
            ensure_edit_row(db, id);
            auto update = db.prepare("UPDATE plugin_edits SET description = ?2 "
                                     "WHERE plugin_id = ?1");
            update.bind(1, id);
            // An empty description is stored as NULL, so it clears the text and `record` omits the
            // field.
            description.empty() ? update.bind(2, nullptr) : update.bind(2, description);
            update.run();
        }
        transaction.commit();
    });
    return records(ids);
}

json PluginLibraryService::upload_picture(const std::string& id, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    const auto& found = entry(id);
    // The size is checked first, so an oversized upload is refused without being examined.
    if (bytes.size() > kMaxPictureBytes) {
        throw ApiError(http::status::payload_too_large, "payload_too_large",
                       "A picture may be at most 8 MB.");
    }
    const auto info = recognise_picture(bytes);
    if (!info) {
        throw ApiError(http::status::unsupported_media_type, "unsupported_media_type",
                       "The picture must be a PNG, JPEG or WebP file.");
    }
    store_.with([&](Database& db) {
        // Stored as "manual", which shields the picture from later capture jobs; another upload or
        // a recapture of this plug-in still replaces it.
        write_picture(db, id, *info, bytes, "manual", ManualPicture::Replace);
    });
    return record(found);
}

// Looks in the database first and then in the catalogue's file, the same preference as in
// `record`, so the bytes fit the size and source announced there. Nothing is returned when neither
// exists or the file cannot be read.
std::optional<ServedPicture> PluginLibraryService::picture(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto& found = entry(id);
    auto stored = store_.with([&](Database& db) { return stored_picture(db, id, true); });
    if (stored) {
        return ServedPicture{stored->media_type, std::move(stored->bytes)};
    }
    if (!found.picture) {
        return std::nullopt;
    }
    auto bytes = read_file_bytes(found.picture->file);
    if (!bytes) {
        return std::nullopt;
    }
    return ServedPicture{media_type_of(found.picture->file), std::move(*bytes)};
}

// Captures while the caller waits, without a job. A plug-in listed by the host is really captured;
// any other needs the bridge and gets the configured outcome and picture.
json PluginLibraryService::recapture(const std::string& id) {
    std::unique_lock lock(mutex_);
    const auto& found = entry(id);
    if (!found.host_module.empty()) {
        const auto reason = host_ ? host_->unavailable_reason()
                                  : std::optional<std::string>("No plug-in host is configured.");
        if (reason) {
            throw ApiError(http::status::service_unavailable, "plugin_host_unavailable", *reason);
        }
        // `found` points into the catalogue and may be invalid as soon as the lock is released, so
        // the host gets a copy.
        const auto copy = found;
        lock.unlock();
        const auto capture = host_->capture(copy);
        lock.lock();
        if (!capture.error.empty()) {
            throw ApiError(http::status::bad_gateway, "capture_failed", capture.error);
        }
        store_host_picture(id, capture.png, true);
        // Looked up again for the same reason. If a scan dropped the plug-in during the capture,
        // this reports it as not found.
        return record(entry(id));
    }
    if (!settings_.bridge_ready) {
        bridge_disconnected();
    }
    if (found.capture_outcome != "ready" || !catalogue_.capture_picture) {
        throw ApiError(http::status::bad_gateway, "capture_failed",
                       found.capture_reason.empty() ? "The editor could not be captured."
                                                    : found.capture_reason);
    }
    store_capture_picture(id, true);
    return record(found);
}

json PluginLibraryService::suggest_description(const std::string& id) {
    std::lock_guard lock(mutex_);
    // Called only to refuse an unknown id.
    entry(id);
    if (!settings_.suggestion.empty()) {
        return {{"description", settings_.suggestion}};
    }
    // The configured error serves both as the error code and as the start of the message.
    throw ApiError(http::status::bad_request, settings_.suggestion_error,
                   settings_.suggestion_error + ": the AI service did not answer.");
}

json PluginLibraryService::import_target(const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    // Checked before the bridge, so an unknown id is reported as such even while the bridge is
    // disconnected.
    require_known(ids);
    if (!settings_.bridge_ready) {
        bridge_disconnected();
    }
    return settings_.target;
}

// A request id is carried out at most once. The first call records the request and its true
// outcome; a repeat with the same content is answered from that record without inserting again,
// and one with different content is a conflict.
json PluginLibraryService::import_plugins(const std::string& request_id, const json& target,
                                          const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    require_known(ids);
    // Compared as JSON values, so the order of keys in the target does not matter, but the order
    // of the plug-in ids does.
    const json request = {{"target", target}, {"pluginIds", ids}};
    // Changes only a copy. The true outcome stays in the database, so a repeat can reveal it once
    // the setting is no longer "unknown".
    const auto answer_with = [&](const json& outcome, const std::string& status) {
        json answer = outcome;
        if (status == "unknown") {
            answer["status"] = "unknown";
            answer["message"] = "REAPER has not confirmed the import yet.";
            for (auto& item : answer["items"]) {
                item["status"] = "pending";
                item["error"] = nullptr;
            }
        }
        return answer;
    };
    return store_.with([&](Database& db) -> json {
        auto earlier = db.prepare("SELECT request_json, outcome_json FROM plugin_imports "
                                  "WHERE request_id = ?1");
        earlier.bind(1, request_id);
        // Comes before the bridge check below, so a repeated request gets its answer even if the
        // bridge has been disconnected since.
        if (earlier.step()) {
            // The same request sent again: REAPER already did what it did; only answer it.
            if (json::parse(earlier.column_text(0)) != request) {
                throw ApiError(http::status::conflict, "plugin_import_request_conflict",
                               "This request id was used for another import.");
            }
            const auto outcome = json::parse(earlier.column_text(1));
            // "known" only tells `answer_with` to leave the outcome alone; the status sent is then
            // the recorded one, such as "completed".
            const auto status = settings_.import_outcome == "unknown" ? std::string("unknown")
                                                                      : std::string("known");
            // Keeps track of what the caller was last told: an import first answered "unknown"
            // changes to "completed" here when the repeat reveals it.
            db.prepare("UPDATE plugin_imports SET answered_status = ?2 WHERE request_id = ?1")
                .bind(1, request_id)
                .bind(2, status == "unknown" ? "unknown" : outcome["status"].get<std::string>())
                .run();
            return answer_with(outcome, status);
        }
        // Refused before anything is recorded, so the same request id can be sent again later and
        // is then treated as new.
        if (!settings_.bridge_ready || settings_.import_outcome == "not_dispatched") {
            throw ApiError(http::status::service_unavailable, "plugin_import_not_dispatched",
                           "The import did not reach REAPER.");
        }
        const bool partial = settings_.import_outcome == "partial";
        json items = json::array();
        Transaction transaction(db);
        for (std::size_t index = 0; index < ids.size(); ++index) {
            // In a partial import only the first plug-in gets in: three ids give inserted, failed,
            // failed.
            const bool inserted = !partial || index == 0;
            items.push_back({{"index", index},
                             {"pluginId", ids[index]},
                             {"name", entry(ids[index]).name},
                             {"status", inserted ? "inserted" : "failed"},
                             {"error", inserted ? json(nullptr) : json("REAPER refused it.")}});
            if (inserted) {
                // In the same transaction as the `plugin_imports` row below. Committed separately,
                // insertions could exist without the record that stops a repeat from adding them
                // again.
                db.prepare("INSERT INTO plugin_insertions (request_id, position, plugin_id) "
                           "VALUES (?1, ?2, ?3)")
                    .bind(1, request_id)
                    .bind(2, static_cast<std::int64_t>(index))
                    .bind(3, ids[index])
                    .run();
            }
        }
        const auto track = target.value("trackName", std::string());
        const json outcome = {
            {"status", partial ? "partial" : "completed"},
            {"items", items},
            {"message",
             partial ? "Some plug-ins were not inserted on " + track + "."
                     : "Inserted " + std::to_string(ids.size()) + " plug-ins on " + track + "."}};
        // With "unknown", the outcome is stored as completed while the answer recorded as given is
        // "unknown".
        const auto answered = settings_.import_outcome == "unknown"
                                  ? "unknown"
                                  : outcome["status"].get<std::string>();
        db.prepare("INSERT INTO plugin_imports (request_id, request_json, outcome_json, "
                   "answered_status) VALUES (?1, ?2, ?3, ?4)")
            .bind(1, request_id)
            .bind(2, request.dump())
            .bind(3, outcome.dump())
            .bind(4, answered)
            .run();
        transaction.commit();
        return answer_with(outcome, answered == "unknown" ? "unknown" : "known");
    });
}

json PluginLibraryService::insertions() {
    std::lock_guard lock(mutex_);
    return store_.with([](Database& db) {
        json rows = json::array();
        // The row order gives the sequence across all imports; `position` starts at 0 again for
        // each request.
        auto query = db.prepare("SELECT request_id, position, plugin_id FROM plugin_insertions "
                                "ORDER BY rowid");
        while (query.step()) {
            rows.push_back({{"requestId", query.column_text(0)},
                            {"index", query.column_int64(1)},
                            {"pluginId", query.column_text(2)}});
        }
        return rows;
    });
}

json PluginLibraryService::start_capture(const std::vector<std::string>& ids, bool force) {
    std::lock_guard lock(mutex_);
    require_known(ids);
    // Brings clock-driven jobs up to date first, so that the picture check and the start of the
    // new job below work with the present state.
    advance_captures();
    if (ids.empty()) {
        throw ApiError(http::status::unprocessable_entity, "no_plugins",
                       "Choose at least one plug-in to capture.");
    }
    // Only the builds that need a picture are queued: the others keep theirs, and the job's
    // progress counts the pictures it takes.
    std::vector<CaptureItem> items;
    bool by_host = false;
    for (const auto& id : ids) {
        const auto& found = entry(id);
        if (!capture_wanted(picture_state(found), force)) {
            continue;
        }
        // The outcome and reason are copied when the item is queued, so later changes to the
        // catalogue do not alter them.
        items.push_back({id, found.capture_outcome, found.capture_reason, {}});
        // One plug-in listed by the host makes the whole job a host job. The workers then settle
        // its other items too, without a host run.
        by_host = by_host || !found.host_module.empty();
    }
    const auto job = jobs_.start(std::move(items), clock_(), by_host);
    if (!job) {
        throw ApiError(http::status::conflict, "capture_in_progress",
                       "A screenshot capture is already running.");
    }
    auto* started = jobs_.find(*job);
    // Only a host job can be held up by a missing or unusable host; for any other job there is no
    // reason to look for.
    const auto reason = !by_host ? std::nullopt
                        : host_  ? host_->unavailable_reason()
                                 : std::optional<std::string>("No plug-in host is configured.");
    if (reason) {
        // Nothing can take these pictures here: say why instead of waiting forever.
        for (auto& item : started->items) {
            // Set while the lock is still held, so no worker can claim an item of this job before
            // it is marked as failed.
            item.status = "skipped";
            item.reason = *reason;
        }
        started->status = "failed";
        started->error = *reason;
    }
    // Wakes the workers, which test for new items once this method has released the lock.
    host_work_.notify_all();
    return started->to_json();
}

json PluginLibraryService::capture_job(const std::string& job_id) {
    std::lock_guard lock(mutex_);
    // Asking for the job is also what moves a clock-driven one on, so a page that polls sees it
    // progress.
    advance_captures();
    const auto* job = jobs_.find(job_id);
    if (job == nullptr) {
        throw ApiError(http::status::not_found, "capture_job_not_found",
                       "No capture job " + job_id + ".");
    }
    return job->to_json();
}

json PluginLibraryService::capture_jobs() {
    std::lock_guard lock(mutex_);
    advance_captures();
    const auto* live = jobs_.live();
    const auto* latest = jobs_.latest();
    // "active" is null when no job is running, while "latest" can still show one that has ended.
    return {{"active", live ? live->to_json() : json(nullptr)},
            {"latest", latest ? latest->to_json() : json(nullptr)}};
}

json PluginLibraryService::resume_capture(const std::string& job_id) {
    std::lock_guard lock(mutex_);
    advance_captures();
    auto* job = jobs_.find(job_id);
    if (job == nullptr) {
        throw ApiError(http::status::not_found, "capture_job_not_found",
                       "No capture job " + job_id + ".");
    }
    if (!jobs_.resume(*job, clock_())) {
        throw ApiError(http::status::conflict, "capture_not_resumable",
                       "This capture cannot be resumed.");
    }
    // Resuming can make items available again, and sleeping workers would not notice without a
    // wake-up.
    host_work_.notify_all();
    return job->to_json();
}

json PluginLibraryService::cancel_capture(const std::string& job_id) {
    std::lock_guard lock(mutex_);
    advance_captures();
    auto* job = jobs_.find(job_id);
    if (job == nullptr) {
        throw ApiError(http::status::not_found, "capture_job_not_found",
                       "No capture job " + job_id + ".");
    }
    // Does not stop a host run already started for the job; its result arrives later in
    // `finish_host_item`.
    jobs_.cancel(*job);
    return job->to_json();
}

json PluginLibraryService::test_settings() {
    std::lock_guard lock(mutex_);
    return {{"bridgeReady", settings_.bridge_ready},
            {"importOutcome", settings_.import_outcome},
            {"target", settings_.target},
            {"suggestion", settings_.suggestion},
            {"suggestionError", settings_.suggestion_error}};
}

// Changes only the settings that are present. Apart from `importOutcome`, a value of the wrong
// type is ignored.
json PluginLibraryService::update_test_settings(const json& changes) {
    {
        std::lock_guard lock(mutex_);
        // The only setting that can be refused, and the first one handled, so an error leaves all
        // the others unchanged.
        if (const auto found = changes.find("importOutcome"); found != changes.end()) {
            if (!found->is_string() || !kImportOutcomes.contains(found->get<std::string>())) {
                throw ApiError(http::status::unprocessable_entity, "import_outcome",
                               "importOutcome is completed, partial, unknown or not_dispatched.");
            }
            settings_.import_outcome = found->get<std::string>();
        }
        if (const auto found = changes.find("bridgeReady");
            found != changes.end() && found->is_boolean()) {
            settings_.bridge_ready = found->get<bool>();
        }
        if (const auto found = changes.find("target");
            found != changes.end() && found->is_object()) {
            settings_.target = *found;
        }
        if (const auto found = changes.find("suggestion");
            found != changes.end() && found->is_string()) {
            settings_.suggestion = found->get<std::string>();
        }
        if (const auto found = changes.find("suggestionError");
            found != changes.end() && found->is_string()) {
            settings_.suggestion_error = found->get<std::string>();
        }
    }
    // Called after the block above has released `mutex_`, which this method takes itself.
    return test_settings();
}

} // namespace quillarby::sidecar
