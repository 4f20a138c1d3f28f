#pragma once
// The stand-in's project library: the REAPER projects under the user's root folders, read afresh
// on every request, with the marks and folders kept in the database. The roots the user sets in
// the preferences are the project folders (the folders the sidecar was given only seed them);
// they are published to the library's folders, which say what may be read. Every failure is an
// ApiError the routes answer as it is.

#include "render/bridge_simulation.h"
#include "sound/library_folders.h"
#include "sound/sound_file.h"
#include "store/store.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillarby::sidecar {

/// Preview exports that run at once (each on a thread of its own); one more is refused as busy.
inline constexpr std::size_t kMaxRunningExports = 4;

class ProjectLibrary {
public:
    /// `seed_folders`: the roots until the user sets some. `folders`: where the roots are
    /// published and which files a project's media may be for an export, as for a play request
    /// (the project folders alone when not given).
    ProjectLibrary(Store& store, std::vector<std::filesystem::path> seed_folders,
                   std::chrono::milliseconds export_delay,
                   std::shared_ptr<LibraryFolders> folders = nullptr);
    ~ProjectLibrary();
    ProjectLibrary(const ProjectLibrary&) = delete;
    ProjectLibrary& operator=(const ProjectLibrary&) = delete;

    nlohmann::json settings();
    /// Applies the members that are present: `roots`, `recursive`, `sortBy`, `watchFolder`.
    nlohmann::json save_settings(const nlohmann::json& body);

    nlohmann::json create_folder(const std::string& name);
    nlohmann::json rename_folder(const std::string& id, const std::string& name);
    nlohmann::json delete_folder(const std::string& id);

    /// {"revision", "watching"}: the revision changes whenever a project or preview file does.
    nlohmann::json watch_status();
    nlohmann::json list(const std::string& query, const std::string& sort_by);
    nlohmann::json detail(const std::string& path);
    nlohmann::json set_favorite(const std::string& path, bool favorite);
    nlohmann::json set_status(const std::string& path, const std::string& status);
    nlohmann::json move_to_folder(const std::string& path,
                                  const std::optional<std::string>& folder);
    nlohmann::json open(const std::string& path, BridgeSimulation& bridge);
    /// Starts an export; the preview files appear after the export delay.
    nlohmann::json export_preview(const std::string& path);
    nlohmann::json load_to_tab(const std::string& path, double start, double end,
                               BridgeSimulation& bridge);

    /// The audio a waveform or selection of `path` reads: an audio file inside the project
    /// folders as it is, a project file as its preview audio.
    std::filesystem::path preview_audio(const std::string& path);
    /// preview_audio opened once and judged by the file it reads (403 outside the folders).
    std::variant<SoundFile, std::string> open_preview_audio(const std::string& path);

    static bool is_sort(const std::string& sort_by);

private:
    struct Settings {
        std::vector<std::string> roots;
        bool recursive = true;
        std::string sort_by = "modified_desc";
        bool watch_folder = false;
    };
    struct Located {
        std::filesystem::path file;
        std::filesystem::path root;
    };

    Settings load_settings();
    /// The resolved folder of a root the user asks for: 422 for a path that is not absolute,
    /// 404 when no folder is there.
    static std::filesystem::path existing_folder(const std::string& root);
    /// Tells the library's folders which the project folders are now.
    void publish_roots(const Settings& settings);
    /// A project file under the current roots: 403 outside them, 404 when not a project.
    Located locate(const std::string& path);
    std::vector<Located> scan(const Settings& settings);
    nlohmann::json record(const Located& project, const nlohmann::json& marks);
    nlohmann::json marks();
    nlohmann::json record_of(const Located& project) { return record(project, marks()); }
    void mark(const std::string& path, const char* column, const nlohmann::json& value);
    /// The first of the (checked) media files that reads as audio with some frames, opened now;
    /// null when none does.
    std::shared_ptr<SoundFile>
    first_readable_media(const std::vector<std::filesystem::path>& media);

    Store& store_;
    std::vector<std::filesystem::path> seed_;
    std::shared_ptr<LibraryFolders> folders_;
    std::chrono::milliseconds export_delay_;

    std::mutex exports_mutex_;
    std::set<std::string> exporting_;
    /// Why the last export of a project failed, until it is exported again.
    std::map<std::string, std::string> failed_exports_;
    struct ExportThread {
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };
    std::vector<ExportThread> export_threads_;
};

} // namespace quillarby::sidecar
