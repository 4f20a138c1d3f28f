/*
 * Finds .rpp project files under the configured root folders and describes them as JSON, joining
 * what is read from disk with the marks kept in the store. Settings name the roots; scan walks
 * them for list and watch_status, while calls that act on one project first pass its path through
 * locate, which refuses anything outside the roots. Marks are written under the path locate
 * resolved. Preview exports run on background threads, which share exporting_, failed_exports_ and
 * export_threads_ with record under exports_mutex_.
 */
#include "projects/project_library.h"

#include "http/response.h"
#include "http/validation.h"
#include "projects/project_preview.h"
#include "projects/project_text.h"
#include "security/regular_file.h"
#include "sound/path_guard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each name is a sort key, an underscore and a direction. list reads the two halves by prefix and
// suffix, so a new entry must keep that shape.
constexpr std::array kSorts = {"modified_desc", "modified_asc", "name_asc", "name_desc"};
// Compared with std::string::size() after trimming, so the limit counts bytes.
constexpr std::size_t kMaxFolderName = 96;
constexpr std::uintmax_t kMaxProjectBytes = 64U * 1024U * 1024U;

[[noreturn]] void outside() {
    throw ApiError(http::status::forbidden, "forbidden",
                   "The path is outside the project library folders.");
}

[[noreturn]] void project_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Project not found.");
}

[[noreturn]] void folder_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Project folder not found.");
}

std::string lower(std::string text) {
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF, which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool is_project_file(const fs::path& file) {
    // Only the last extension counts, in either case: "Song.RPP" is a project, "song.rpp.bak" is
    // not.
    return lower(file.extension().string()) == ".rpp";
}

std::string format_time(std::chrono::system_clock::time_point time, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    std::array<char, 40> text{};
    // strftime returns the length it wrote, or 0 when the text does not fit, which gives an empty
    // string. The longest format used here makes 20 characters, well within the 40. The time is
    // UTC, which is what the Z in the callers' formats promises.
    return {text.data(), std::strftime(text.data(), text.size(), format, &parts)};
}

std::string now_text() {
    return format_time(std::chrono::system_clock::now(), "%Y-%m-%dT%H:%M:%SZ");
}

std::chrono::system_clock::time_point modified_time(const fs::path& file) {
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    // A file that is missing or cannot be examined gets the clock's epoch instead of an error, so
    // watch_status can ask about a manifest that does not exist yet.
    if (error) {
        return {};
    }
    // The file clock may tick in a different unit than the system clock, so the converted time is
    // cast to the system clock's resolution.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(time));
}

/// A project file's text; empty when it is larger than a project or no regular file.
std::string read_text(const fs::path& file) {
    return read_regular_file(file, kMaxProjectBytes).value_or(std::string());
}

/// A media reference as a path: absolute as written, otherwise beside the project.
fs::path media_path(const fs::path& project, const std::string& written) {
    // The path is tidied as text only, without looking at the disk: for /p/a/song.rpp, the
    // reference ../x/kick.wav becomes /p/x/kick.wav. Callers resolve links themselves where that
    // matters.
    const fs::path path(written);
    return path.is_absolute() ? path.lexically_normal()
                              : (project.parent_path() / path).lexically_normal();
}

std::string new_folder_id() {
    std::random_device random;
    std::ostringstream id;
    // Two random draws are written in hex without padding, so the length of an id varies and must
    // not be relied on.
    id << "pf-" << std::hex << random() << random();
    return id.str();
}

std::string checked_folder_name(const std::string& name) {
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        throw ValidationError("String should have at least 1 character", {"body", "name"},
                              "string_too_short");
    }
    // The search above found a character that is not blank, so this one cannot fail. For two
    // spaces, "Live sets" and a newline, first is 2 and last is 10, and the 9 characters between
    // them are kept.
    const auto last = name.find_last_not_of(" \t\r\n");
    std::string trimmed = name.substr(first, last - first + 1);
    if (trimmed.size() > kMaxFolderName) {
        throw ValidationError("String should have at most 96 characters", {"body", "name"},
                              "string_too_long");
    }
    return trimmed;
}

[[noreturn]] void name_taken(const std::string& name) {
    throw ApiError(http::status::conflict, "conflict",
                   "A project folder named \"" + name + "\" already exists.");
}

} // namespace

ProjectLibrary::ProjectLibrary(Store& store, std::vector<fs::path> seed_folders,
                               std::chrono::milliseconds export_delay,
                               std::shared_ptr<LibraryFolders> folders)
    : store_(store),
      folders_(folders ? std::move(folders)
                       : std::make_shared<LibraryFolders>(store, std::vector<fs::path>{})),
      export_delay_(export_delay) {
    // Seed folders that do not exist or are not directories are dropped silently, so a missing
    // default folder does not stop construction. The rest are kept in resolved form.
    for (const auto& folder : seed_folders) {
        std::error_code error;
        const auto resolved = fs::canonical(folder, error);
        if (!error && fs::is_directory(resolved, error)) {
            seed_.push_back(resolved);
        }
    }
    // This must follow the loop above, because load_settings starts from seed_ and would otherwise
    // publish no roots when none are saved.
    publish_roots(load_settings());
}

void ProjectLibrary::publish_roots(const Settings& settings) {
    std::vector<fs::path> roots(settings.roots.begin(), settings.roots.end());
    folders_->set_project_folders(std::move(roots));
}

ProjectLibrary::~ProjectLibrary() {
    // The lock lasts only for this body and is released before the members are destroyed. That
    // order matters: a worker needs the same mutex to record its end, so joining it with the lock
    // held would never finish.
    std::lock_guard lock(exports_mutex_);
    for (auto& running : export_threads_) {
        running.thread.request_stop();
    }
    // The threads join as the vector goes.
}

bool ProjectLibrary::is_sort(const std::string& sort_by) {
    // The array holds C strings, but comparing one with a std::string compares the text, not the
    // pointers.
    return std::find(kSorts.begin(), kSorts.end(), sort_by) != kSorts.end();
}

ProjectLibrary::Settings ProjectLibrary::load_settings() {
    Settings settings;
    // The seeds are only the starting value; a saved row replaces them whole, even with an empty
    // list. As save_settings writes back all it loaded, the first save of any setting also stores
    // the seeds, and later changes to the seeds then have no effect.
    for (const auto& folder : seed_) {
        settings.roots.push_back(folder.string());
    }
    store_.with([&](Database& db) {
        auto select = db.prepare("SELECT roots_json, recursive, sort_by, watch_folder"
                                 " FROM project_library_settings WHERE id = 1");
        if (select.step()) {
            // Parsing runs with exceptions off, so damaged text yields a discarded value that is
            // no array. The seed roots then stay in force while the other columns are still used.
            const json roots = json::parse(select.column_text(0), nullptr, false);
            if (roots.is_array()) {
                settings.roots = roots.get<std::vector<std::string>>();
            }
            settings.recursive = select.column_int64(1) != 0;
            settings.sort_by = select.column_text(2);
            settings.watch_folder = select.column_int64(3) != 0;
        }
    });
    return settings;
}

json ProjectLibrary::settings() {
    const Settings settings = load_settings();
    json folders = json::array();
    store_.with([&](Database& db) {
        auto select = db.prepare("SELECT id, name FROM project_folders ORDER BY name");
        while (select.step()) {
            folders.push_back({{"id", select.column_text(0)}, {"name", select.column_text(1)}});
        }
    });
    return {{"roots", settings.roots},
            {"recursive", settings.recursive},
            {"sortBy", settings.sort_by},
            {"watchFolder", settings.watch_folder},
            {"projectFolders", std::move(folders)}};
}

fs::path ProjectLibrary::existing_folder(const std::string& root) {
    const fs::path written(root);
    // A relative path would depend on the process's working directory, and an embedded null
    // character would cut the path short at the system call, so both are refused before the disk
    // is touched.
    if (root.empty() || root.find('\0') != std::string::npos || !written.is_absolute()) {
        throw ValidationError("Input should be an absolute folder path: " + root, {"body", "roots"},
                              "value_error");
    }
    std::error_code error;
    // Dot segments are folded as text first, then links are resolved, which also requires the
    // folder to exist. Callers can compare the result with other resolved paths, as scan and
    // locate do.
    const fs::path resolved = fs::canonical(written.lexically_normal(), error);
    if (error || !fs::is_directory(resolved, error)) {
        throw ApiError(http::status::not_found, "not_found", "Folder not found: " + root);
    }
    return resolved;
}

json ProjectLibrary::save_settings(const json& body) {
    require_object(body);
    // Starting from the current settings makes this a partial update: members absent from the body
    // keep their value. The checks all run before the store is written, so one bad member leaves
    // the saved settings as they were.
    Settings settings = load_settings();
    if (const json* roots = optional_member(body, "roots", JsonKind::Array)) {
        std::vector<std::string> checked;
        for (const auto& root : *roots) {
            if (!root.is_string()) {
                throw ValidationError("Input should be a valid string", {"body", "roots"},
                                      "string_type");
            }
            // The resolved path is what gets saved, so a root given through a link stays tied to
            // the folder the link led to at that moment.
            checked.push_back(existing_folder(root.get<std::string>()).string());
        }
        settings.roots = std::move(checked);
    }
    if (const json* recursive = optional_member(body, "recursive", JsonKind::Boolean)) {
        settings.recursive = recursive->get<bool>();
    }
    if (const json* sort_by = optional_member(body, "sortBy", JsonKind::String)) {
        if (!is_sort(sort_by->get<std::string>())) {
            throw ValidationError(
                "Input should be 'modified_desc', 'modified_asc', 'name_asc' or 'name_desc'",
                {"body", "sortBy"}, "literal_error");
        }
        settings.sort_by = sort_by->get<std::string>();
    }
    if (const json* watch = optional_member(body, "watchFolder", JsonKind::Boolean)) {
        settings.watch_folder = watch->get<bool>();
    }
    // The settings live in a single row with id 1. The insert creates it on the first save and the
    // conflict clause overwrites it afterwards.
    store_.with([&](Database& db) {
        db.prepare("INSERT INTO project_library_settings"
                   " (id, roots_json, recursive, sort_by, watch_folder) VALUES (1, ?1, ?2, ?3, ?4)"
                   " ON CONFLICT (id) DO UPDATE SET roots_json = ?1, recursive = ?2,"
                   " sort_by = ?3, watch_folder = ?4")
            .bind(1, json(settings.roots).dump())
            .bind(2, settings.recursive ? 1 : 0)
            .bind(3, settings.sort_by)
            .bind(4, settings.watch_folder ? 1 : 0)
            .run();
    });
    // The new roots are published only once the write has succeeded, so a write that throws leaves
    // the shared folders matching the stored settings.
    publish_roots(settings);
    // The local variable hides the method of the same name, hence the explicit this. The answer is
    // read back from the store.
    return this->settings();
}

json ProjectLibrary::create_folder(const std::string& name) {
    const std::string checked = checked_folder_name(name);
    const std::string id = new_folder_id();
    store_.with([&](Database& db) {
        // The trimmed name is compared, so surrounding blanks do not make a name different.
        // name_taken throws, which leaves the lambda before the insert.
        auto taken = db.prepare("SELECT 1 FROM project_folders WHERE name = ?1");
        taken.bind(1, checked);
        if (taken.step()) {
            name_taken(checked);
        }
        db.prepare("INSERT INTO project_folders (id, name) VALUES (?1, ?2)")
            .bind(1, id)
            .bind(2, checked)
            .run();
    });
    return {{"folder", {{"id", id}, {"name", checked}}}};
}

json ProjectLibrary::rename_folder(const std::string& id, const std::string& name) {
    const std::string checked = checked_folder_name(name);
    store_.with([&](Database& db) {
        auto exists = db.prepare("SELECT 1 FROM project_folders WHERE id = ?1");
        exists.bind(1, id);
        if (!exists.step()) {
            folder_not_found();
        }
        // The folder's own row is left out of the check, so renaming a folder to the name it
        // already has succeeds instead of reporting a conflict.
        auto taken = db.prepare("SELECT 1 FROM project_folders WHERE name = ?1 AND id <> ?2");
        taken.bind(1, checked).bind(2, id);
        if (taken.step()) {
            name_taken(checked);
        }
        db.prepare("UPDATE project_folders SET name = ?2 WHERE id = ?1")
            .bind(1, id)
            .bind(2, checked)
            .run();
    });
    return {{"folder", {{"id", id}, {"name", checked}}}};
}

json ProjectLibrary::delete_folder(const std::string& id) {
    store_.with([&](Database& db) {
        auto exists = db.prepare("SELECT 1 FROM project_folders WHERE id = ?1");
        exists.bind(1, id);
        if (!exists.step()) {
            folder_not_found();
        }
        // The folder's projects become unfiled through the key's ON DELETE SET NULL.
        db.prepare("DELETE FROM project_folders WHERE id = ?1").bind(1, id).run();
    });
    return {{"deleted", true}, {"id", id}};
}

std::vector<ProjectLibrary::Located> ProjectLibrary::scan(const Settings& settings) {
    std::vector<Located> found;
    // Roots may overlap. With recursion on and the roots /p and /p/sub, /p/sub/a.rpp is found
    // under /p first and ignored the second time, so it is listed once, with /p as its root and
    // sub/a.rpp as its relative path.
    std::set<fs::path> seen;
    for (const auto& written : settings.roots) {
        fs::path root;
        try {
            root = existing_folder(written);
        } catch (const std::exception&) {
            continue; // a root that went away or moved out is skipped, not an error
        }
        const auto take = [&](const fs::directory_entry& entry) {
            std::error_code error;
            if (!entry.is_regular_file(error) || !is_project_file(entry.path())) {
                return;
            }
            // A link is judged by where it leads: one out of the root is not read.
            if (entry.is_symlink(error) &&
                !PathGuard::is_within(root, fs::canonical(entry.path(), error))) {
                return;
            }
            // The error is tested here because a link whose target could not be resolved must not
            // be taken.
            if (!error && seen.insert(entry.path()).second) {
                found.push_back({entry.path(), root});
            }
        };
        std::error_code error;
        const auto options = fs::directory_options::skip_permission_denied;
        if (settings.recursive) {
            // An error ends the walk of this root but keeps what was found so far. Links to
            // directories are not followed, which is the iterator's default and prevents endless
            // loops.
            for (fs::recursive_directory_iterator it(root, options, error), end;
                 !error && it != end; it.increment(error)) {
                take(*it);
            }
        } else {
            for (fs::directory_iterator it(root, options, error), end; !error && it != end;
                 it.increment(error)) {
                take(*it);
            }
        }
    }
    return found;
}

ProjectLibrary::Located ProjectLibrary::locate(const std::string& path) {
    const fs::path written(path);
    if (path.empty() || path.find('\0') != std::string::npos || !written.is_absolute()) {
        outside();
    }
    std::error_code error;
    const fs::path resolved = fs::canonical(written.lexically_normal(), error);
    // A file that does not exist cannot be resolved, so its tidied text is compared with the roots
    // instead. That way a missing project inside a root is answered as not found, and one
    // elsewhere as forbidden.
    const fs::path checked = error ? written.lexically_normal() : resolved;
    const Settings settings = load_settings();
    for (const auto& root_text : settings.roots) {
        fs::path root;
        try {
            // Roots are resolved again on every call, so the comparison is between real paths on
            // both sides. A root that has gone away is passed over, as in scan.
            root = existing_folder(root_text);
        } catch (const std::exception&) {
            continue;
        }
        if (!PathGuard::is_within(root, checked)) {
            continue;
        }
        if (error || !fs::is_regular_file(resolved, error) || !is_project_file(resolved)) {
            project_not_found();
        }
        if (!settings.recursive && resolved.parent_path() != root) {
            project_not_found();
        }
        return {resolved, root};
    }
    // Reached when no root contains the path. The answer is the same whether or not such a file
    // exists, so it tells nothing about the disk outside the roots.
    outside();
}

json ProjectLibrary::marks() {
    json all = json::object();
    store_.with([&](Database& db) {
        // The left join keeps marks of projects that are in no folder; their folder name is then
        // null. The result is an object keyed by project path, which record looks up.
        auto select = db.prepare("SELECT m.path, m.favorite, m.status, m.folder_id, f.name,"
                                 " m.last_opened FROM project_marks m"
                                 " LEFT JOIN project_folders f ON f.id = m.folder_id");
        while (select.step()) {
            all[select.column_text(0)] = {
                {"favorite", select.column_int64(1) != 0},
                {"status", select.column_text(2)},
                {"folder_id", select.is_null(3) ? json(nullptr) : json(select.column_text(3))},
                {"folder_name", select.is_null(4) ? json(nullptr) : json(select.column_text(4))},
                {"last_opened", select.column_text(5)}};
        }
    });
    return all;
}

json ProjectLibrary::record(const Located& project, const json& all_marks) {
    const ProjectText text = read_project_text(read_text(project.file));
    json missing = json::array();
    json external = json::array();
    std::error_code folder_error;
    // The folder is resolved too, because the media below is compared by its real path. If the
    // project were reached through a linked folder, media right beside it would otherwise count as
    // external.
    const fs::path project_folder = fs::weakly_canonical(project.file.parent_path(), folder_error);
    for (const auto& written : text.media) {
        const fs::path media = media_path(project.file, written);
        std::error_code error;
        // Where the media really is: a link in the project's folder may lead out of it.
        const fs::path real = fs::canonical(media, error);
        // Resolving fails when the file does not exist, which is how missing media is recognised.
        // It is listed as the project writes it, while external media is listed by its full path.
        if (error) {
            missing.push_back(written);
        } else if (!PathGuard::is_within(project_folder, real)) {
            external.push_back(media.string());
        }
    }
    // The label names only the most serious finding, missing before external. Three references
    // with one missing and two external give "Missing", while external_count still reports 2.
    std::string health = "OK";
    std::string health_label = "Media Complete";
    if (text.media.empty()) {
        health = health_label = "No Media";
    } else if (!missing.empty()) {
        health = "Missing";
        health_label = "Missing Media";
    } else if (!external.empty()) {
        health = "External";
        health_label = "External Media";
    }

    const std::string path = project.file.string();
    const auto marks = all_marks.find(path);
    // A project that was never marked gets an empty object, so each value() call below falls back
    // to its default, such as the status "Active".
    const json mark = marks != all_marks.end() ? *marks : json::object();

    json record = {
        {"path", path},
        {"name", text.title.empty() ? project.file.stem().string() : text.title},
        {"filename", project.file.filename().string()},
        {"favorite", mark.value("favorite", false)},
        {"folder_id", mark.value("folder_id", json(nullptr))},
        {"folder_name", mark.value("folder_name", json(nullptr))},
        {"status", mark.value("status", std::string("Active"))},
        {"health", health},
        {"health_label", health_label},
        {"last_opened", mark.value("last_opened", std::string())},
        {"missing_count", missing.size()},
        {"missing_media", missing},
        {"external_count", external.size()},
        {"external_media", external},
        {"media_count", text.media.size()},
        {"track_count", text.tracks},
        {"modified", format_time(modified_time(project.file), "%Y-%m-%d %H:%M")},
        {"modified_at", format_time(modified_time(project.file), "%Y-%m-%dT%H:%M:%SZ")},
        {"relative", project.file.lexically_relative(project.root).string()},
        {"root", project.root.string()},
        {"tags", json::array()},
        {"preview_audio_path", ""},
        {"preview_duration", 0},
        {"preview_exported_at", ""},
        {"preview_manifest_path", ""},
        {"preview_status", "None"},
        {"preview_label", "No Preview"},
    };
    // The record starts out with the values for no preview; they are replaced only when one can be
    // read.
    if (const auto preview = read_preview(project.file)) {
        const auto files = preview_files(project.file);
        record["preview_audio_path"] = files.audio.string();
        record["preview_manifest_path"] = files.manifest.string();
        record["preview_duration"] = preview->duration;
        record["preview_exported_at"] = preview->exported_at;
        record["preview_status"] = preview->outdated ? "Outdated" : "Ready";
        record["preview_label"] = preview->outdated ? "Outdated" : "Ready";
    }
    // Taken only now, after the project and its media have been examined, so slow disk access does
    // not hold up exports that are starting or ending.
    std::lock_guard lock(exports_mutex_);
    // A running export hides the state of an earlier preview, but the paths and duration filled in
    // above remain.
    if (exporting_.contains(path)) {
        record["preview_status"] = "Exporting";
        record["preview_label"] = "Exporting";
    } else if (const auto failed = failed_exports_.find(path); failed != failed_exports_.end()) {
        // The last export failed; a preview from before stays usable.
        record["preview_error"] = failed->second;
        // With an earlier preview on disk the record keeps "Ready" or "Outdated" and just carries
        // the error. Only without one does the status become "Failed".
        if (!record["preview_audio_path"].get_ref<const std::string&>().empty()) {
            return record;
        }
        record["preview_status"] = "Failed";
        record["preview_label"] = "Export Failed";
    }
    return record;
}

json ProjectLibrary::watch_status() {
    const Settings settings = load_settings();
    // FNV-1a over every project's and preview manifest's path, size and time.
    std::uint64_t hash = 1469598103934665603ULL;
    const auto mix = [&](const std::string& text) {
        for (const unsigned char c : text) {
            hash = (hash ^ c) * 1099511628211ULL;
        }
    };
    // Only names, sizes and times go into the revision, never file contents. Callers can compare
    // it with an earlier one to learn whether the list is worth loading again.
    for (const auto& project : scan(settings)) {
        for (const auto& file : {project.file, preview_files(project.file).manifest}) {
            std::error_code error;
            const auto size = fs::file_size(file, error);
            mix(file.string());
            // A file without a readable size adds a dash, and modified_time gives the epoch for
            // it. A project without a manifest therefore hashes the same each time, and the
            // revision changes once an export writes one.
            mix(error ? "-" : std::to_string(size));
            mix(std::to_string(modified_time(file).time_since_epoch().count()));
        }
    }
    std::ostringstream revision;
    revision << std::hex << hash;
    return {{"revision", revision.str()}, {"watching", settings.watch_folder}};
}

json ProjectLibrary::list(const std::string& query, const std::string& sort_by) {
    const Settings settings = load_settings();
    // An empty sort_by means the saved order.
    const std::string order = sort_by.empty() ? settings.sort_by : sort_by;
    // The marks are loaded once for the whole list, which saves a query for each project.
    const json all_marks = marks();
    const std::string needle = lower(query);
    json projects = json::array();
    for (const auto& project : scan(settings)) {
        json entry = record(project, all_marks);
        if (!needle.empty()) {
            // The newlines keep the fields apart, so a search cannot match across the end of the
            // name and the start of the relative path.
            const std::string haystack =
                lower(entry["name"].get<std::string>() + "\n" +
                      entry["relative"].get<std::string>() + "\n" +
                      (entry["folder_name"].is_string() ? entry["folder_name"].get<std::string>()
                                                        : std::string()));
            if (haystack.find(needle) == std::string::npos) {
                continue;
            }
        }
        projects.push_back(std::move(entry));
    }
    const auto key = [&](const json& record) {
        // modified_at has a fixed width and runs from year to second, so comparing it as text
        // orders it by time. Names are compared in lower case, so "alpha" sorts before "Beta".
        return order.starts_with("name") ? lower(record["name"].get<std::string>())
                                         : record["modified_at"].get<std::string>();
    };
    const bool descending = order.ends_with("_desc");
    std::stable_sort(projects.begin(), projects.end(), [&](const json& a, const json& b) {
        const auto left = key(a);
        const auto right = key(b);
        if (left != right) {
            return descending ? left > right : left < right;
        }
        // Equal keys are ordered by path, ascending in both directions, so files saved within the
        // same second keep a steady order between calls.
        return a["path"].get<std::string>() < b["path"].get<std::string>();
    });
    return {{"projects", std::move(projects)}};
}

json ProjectLibrary::detail(const std::string& path) {
    return {{"project", record_of(locate(path))}};
}

void ProjectLibrary::mark(const std::string& path, const char* column, const json& value) {
    store_.with([&](Database& db) {
        // A column name cannot be a bound parameter, so it is joined into the statement; pass only
        // fixed names, as the callers here do. The value is bound. On conflict just this column is
        // updated, so setting a favorite leaves the status and folder of the project alone.
        const std::string sql = std::string("INSERT INTO project_marks (path, ") + column +
                                ") VALUES (?1, ?2) ON CONFLICT (path) DO UPDATE SET " + column +
                                " = ?2";
        auto statement = db.prepare(sql);
        statement.bind(1, path);
        // Null, boolean and text are the kinds handled; a number would reach the last branch and
        // make get throw.
        if (value.is_null()) {
            statement.bind(2, nullptr);
        } else if (value.is_boolean()) {
            statement.bind(2, value.get<bool>() ? 1 : 0);
        } else {
            statement.bind(2, value.get<std::string>());
        }
        statement.run();
    });
}

json ProjectLibrary::set_favorite(const std::string& path, bool favorite) {
    const Located project = locate(path);
    mark(project.file.string(), "favorite", favorite);
    return {{"project", record_of(project)}};
}

json ProjectLibrary::set_status(const std::string& path, const std::string& status) {
    const Located project = locate(path);
    mark(project.file.string(), "status", status);
    return {{"project", record_of(project)}};
}

json ProjectLibrary::move_to_folder(const std::string& path,
                                    const std::optional<std::string>& folder) {
    const Located project = locate(path);
    // Without a folder the existence check is skipped and null is stored, which takes the project
    // out of its folder.
    if (folder) {
        const bool exists = store_.with([&](Database& db) {
            auto select = db.prepare("SELECT 1 FROM project_folders WHERE id = ?1");
            select.bind(1, *folder);
            return select.step();
        });
        if (!exists) {
            folder_not_found();
        }
    }
    mark(project.file.string(), "folder_id", folder ? json(*folder) : json(nullptr));
    return {{"project", record_of(project)}};
}

json ProjectLibrary::open(const std::string& path, BridgeSimulation& bridge) {
    const Located project = locate(path);
    // The refusal comes before the mark, so an open that was turned down does not change
    // last_opened.
    if (auto refused = BridgeSimulation::refusal(bridge.state())) {
        throw ApiError(http::status::service_unavailable, "bridge_unavailable", *refused);
    }
    mark(project.file.string(), "last_opened", now_text());
    return {{"project", record_of(project)}};
}

json ProjectLibrary::export_preview(const std::string& path) {
    const Located project = locate(path);
    const std::string key = project.file.string();
    // The media is checked as a play request for it would be. Something other than a regular
    // file inside the folders refuses the export, and nothing of it is read. Media outside the
    // folders (a link that leads out included) is left out of the preview unread, as is media
    // that is missing: projects often use both, and the project's health reports them.
    std::vector<fs::path> media;
    // A project that cannot be read as text yields an empty string here, so its media list is
    // built from nothing.
    for (const auto& written : read_project_text(read_text(project.file)).media) {
        const auto checked =
            folders_->everything()->check(media_path(project.file, written).string());
        if (checked.verdict == PathGuard::Verdict::Outside ||
            (checked.verdict == PathGuard::Verdict::Missing && !checked.not_a_file)) {
            continue;
        }
        media.push_back(checked_audio_file(checked, "library"));
    }
    // The export reads later what is opened now, so a link swapped in meanwhile changes nothing.
    std::shared_ptr<SoundFile> source = first_readable_media(media);
    {
        std::lock_guard lock(exports_mutex_);
        // The insert both tests and claims the project in one step under the lock, so two requests
        // for the same project cannot both start an export.
        if (!exporting_.insert(key).second) {
            throw ApiError(http::status::conflict, "busy",
                           "An export of this project is pending content; try again shortly.");
        }
        failed_exports_.erase(key);
        // Finished exports are joined here, so the list holds only the running ones.
        std::erase_if(export_threads_,
                      [](const ExportThread& done) { return done.finished->load(); });
        if (export_threads_.size() >= kMaxRunningExports) {
            // The claim made above has to be given back, or the project would be reported as
            // exporting for good with no thread to clear it.
            exporting_.erase(key);
            throw ApiError(http::status::conflict, "busy",
                           "Other exports are pending content; try again shortly.");
        }
        // The flag is shared between the list entry and the worker, so the worker need not find
        // its own entry in a vector whose elements may move.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        export_threads_.push_back(
            {finished,
             std::jthread([this, file = project.file, source, key, finished](std::stop_token stop) {
                 // The delay is slept in steps of 10 ms, so a stop requested by the destructor is
                 // noticed quickly instead of after the full delay.
                 const auto until = std::chrono::steady_clock::now() + export_delay_;
                 while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 }
                 std::optional<std::string> failed;
                 // A stop during the delay skips the writing and records no failure. Once
                 // write_preview has started, the stop token is not consulted again and the
                 // destructor waits for it.
                 if (!stop.stop_requested()) {
                     failed = write_preview(file, source.get(), now_text());
                 }
                 // Clearing the claim, noting a failure and raising the flag happen under one
                 // lock, so record sees the export either running or ended with its outcome. The
                 // lock is not held during write_preview.
                 std::lock_guard done(exports_mutex_);
                 exporting_.erase(key);
                 if (failed) {
                     failed_exports_[key] = *failed;
                 }
                 finished->store(true);
             })});
    }
    return {{"project", record_of(project)}};
}

std::shared_ptr<SoundFile>
ProjectLibrary::first_readable_media(const std::vector<fs::path>& media) {
    // The first file that opens as audio and has at least one frame wins, in the order the project
    // names them. Unreadable or empty files are passed over, and a null result means none was
    // usable.
    for (const auto& path : media) {
        // Judged by the file actually opened: the name may lead elsewhere since it was checked.
        auto sound = SoundFile::open_opened(open_allowed_file(*folders_->everything(), path));
        if (auto* readable = std::get_if<SoundFile>(&sound);
            readable && readable->info().frames > 0) {
            return std::make_shared<SoundFile>(std::move(*readable));
        }
    }
    return nullptr;
}

json ProjectLibrary::load_to_tab(const std::string& path, double start, double end,
                                 BridgeSimulation& bridge) {
    const Located project = locate(path);
    const auto preview = read_preview(project.file);
    if (!preview) {
        throw ApiError(http::status::conflict, "no_preview",
                       "The project has no preview audio; export a preview first.");
    }
    // Written as negated comparisons so that a NaN, which compares false with everything, is
    // refused as well.
    if (!(start >= 0) || !(end > start)) {
        throw ValidationError("audioEnd should be greater than audioStart", {"body", "audioEnd"},
                              "value_error");
    }
    if (auto refused = BridgeSimulation::refusal(bridge.state())) {
        throw ApiError(http::status::service_unavailable, "bridge_unavailable", *refused);
    }
    // The end is cut to the preview's length but never falls before the start. With a 10 second
    // preview, 2 to 30 becomes 2 to 10, and 12 to 30 becomes 12 to 12.
    return {{"loaded", true},
            {"path", project.file.string()},
            {"audioStart", start},
            {"audioEnd", std::min(end, std::max(preview->duration, start))}};
}

fs::path ProjectLibrary::preview_audio(const std::string& path) {
    const fs::path written(path);
    // A project path stands for its exported preview and needs one to exist. Other paths are taken
    // as audio files and checked against the project folders that publish_roots set.
    if (is_project_file(written)) {
        const Located project = locate(path);
        if (!read_preview(project.file)) {
            throw ApiError(http::status::not_found, "not_found", "Project audio not found.");
        }
        return preview_files(project.file).audio;
    }
    return checked_audio_file(folders_->projects()->check(path), "project library");
}

std::variant<SoundFile, std::string> ProjectLibrary::open_preview_audio(const std::string& path) {
    const fs::path audio = preview_audio(path);
    // Returns either the opened sound or the reason it could not be opened, the same type that the
    // second overload of PreviewPlayer::play takes.
    return SoundFile::open_opened(
        open_allowed_audio_file(*folders_->projects(), audio, "project library"));
}

} // namespace quillarby::sidecar
