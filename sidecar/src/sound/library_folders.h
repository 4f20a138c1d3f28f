#pragma once
// Which folders are the library's, in one place: the sound library folders the sidecar was
// started with, every folder (or file) the user imported into a sound database (its sources,
// kept in the store across restarts), the project folders set in the preferences (the project
// library publishes them here) and the sidecar's own render and take folders. The user's choice
// is what makes a folder the library's; the configuration only gives the starting set. Every
// route that reads a file a page names checks it with one of the guards made here.

#include "sound/path_guard.h"
#include "store/migrations.h"
#include "store/store.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct SidecarConfig;

std::span<const Migration> library_folder_migrations();

class LibraryFolders {
public:
    /// `sound_folders` as configured (kept as written, like the guard keeps them); `own_folders`
    /// are the sidecar's own (renders, takes). The recorded sources are read from `store`.
    LibraryFolders(Store& store, std::vector<std::filesystem::path> sound_folders,
                   std::vector<std::filesystem::path> own_folders = {});

    /// The folders of this sidecar's configuration, its renders and takes folders made.
    static std::shared_ptr<LibraryFolders> of(Store& store, const SidecarConfig& config);

    /// Records `path` (a resolved folder or file the user imported) as a source of the
    /// database, unless it lies inside `database_root` (the database's own library folder) or
    /// inside one of its sources already; sources inside it give way to it.
    void add_source(std::int64_t database_id, const std::filesystem::path& path,
                    const std::string& database_root = {});
    /// The database's recorded sources, oldest first.
    std::vector<std::filesystem::path> sources(std::int64_t database_id) const;
    /// A source that is a single file was renamed: it is recorded under its new name.
    void rename_source(std::int64_t database_id, const std::filesystem::path& from,
                       const std::filesystem::path& to);
    /// The database was removed (its sources went with its row).
    void forget_database(std::int64_t database_id);

    /// The project library's folders, as the preferences last set them.
    void set_project_folders(std::vector<std::filesystem::path> folders);

    /// Sound files: the configured sound folders and every recorded source.
    std::shared_ptr<const PathGuard> sounds() const;
    /// Project files and their audio: the project folders.
    std::shared_ptr<const PathGuard> projects() const;
    /// Anything a page may play or attach: sounds, projects and the sidecar's own folders.
    std::shared_ptr<const PathGuard> everything() const;

    /// The configured sound folders and every recorded source.
    std::vector<std::filesystem::path> sound_folders() const;

private:
    enum Kind { Sounds, Projects, Everything, Kinds };
    struct Cached {
        std::shared_ptr<const PathGuard> guard;
        std::chrono::steady_clock::time_point made;
    };
    std::shared_ptr<const PathGuard> guard(Kind kind) const;
    std::vector<std::filesystem::path> folders(Kind kind) const;
    void changed();

    Store& store_;
    const std::vector<std::filesystem::path> configured_;
    const std::vector<std::filesystem::path> own_;

    mutable std::mutex mutex_;
    std::map<std::int64_t, std::vector<std::filesystem::path>> sources_;
    std::vector<std::filesystem::path> projects_;
    /// Guards are made again after a change, and now and then anyway: a folder that was not
    /// there when a guard was made (a drive not yet mounted) is found once it appears.
    mutable Cached cached_[Kinds];
};

} // namespace quillarby::sidecar
