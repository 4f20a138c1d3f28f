#include "sound/indexer.h"

#include "sound/artwork_index.h"
#include "sound/path_guard.h"
#include "sound/sound_file_edits.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

/// Files per write; a batch is also written when it has waited this long. While the previous
/// batch is still being written, the files read meanwhile join the next one instead of waiting
/// for it, up to a bound in files and in memory: a write into a large index costs more (its text
/// indexes merge longer word lists, its log copies more pages), and larger batches spread that
/// cost over more files, so the reading seldom waits and an import keeps its rate as the index
/// grows.
constexpr std::size_t kBatchFiles = 128;
constexpr auto kBatchWait = std::chrono::milliseconds(500);
constexpr std::size_t kMaxBatchFiles = 4096;
constexpr std::size_t kMaxBatchBytes = std::size_t{64} << 20;
/// Looks at the folder again after the walk at most this often, while files still come and go.
constexpr int kSettlePasses = 3;

struct Candidate {
    fs::path path;
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
};

std::int64_t mtime_ns_of(const fs::path& path, std::error_code& error) {
    const auto time = fs::last_write_time(path, error);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

class FolderIndexer {
public:
    FolderIndexer(Store& store, std::int64_t database_id, const fs::path& root,
                  const IndexerHooks& hooks)
        : store_(store), root_(root), hooks_(hooks) {
        report_.database_id = database_id;
    }

    IndexReport run() {
        const auto started = Clock::now();
        known_ =
            store_.with([&](Database& db) { return known_files(db, report_.database_id, root_); });
        if (!hooks_.take_files_of_other_databases) {
            others_ = store_.with([&](Database& db) {
                return files_of_other_databases(db, report_.database_id, root_);
            });
        }
        bool complete = walk();
        if (complete && !report_.stopped && walked_entries_ == 0 && !known_.empty()) {
            // The folder of a drive that is not mounted is often left behind empty: its sounds
            // (with their edits and playlist places) stay until it holds files again, as they do
            // while the folder is gone.
            report_.folder_error = "the folder is empty (is its drive mounted?); its sounds are "
                                   "kept until it holds files again";
            complete = false;
        }
        for (int pass = 0; complete && !report_.stopped && pass < kSettlePasses; ++pass) {
            const auto settled = settle();
            if (!settled) {
                complete = false;
            } else if (*settled) {
                break;
            }
        }
        store_read_files();
        if (complete && !report_.stopped) {
            drop_missing();
            store_.with([&](Database& db) {
                replace_index_skips(db, report_.database_id, report_.skipped);
                Transaction transaction(db);
                link_sound_artwork(db, report_.database_id, images_);
                transaction.commit();
            });
        }
        report_.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        return report_;
    }

private:
    bool stop_requested() {
        if (hooks_.should_stop && hooks_.should_stop(store_read_files_)) {
            report_.stopped = true;
        }
        return report_.stopped;
    }

    /// Walks the folder; false when the walk could not be completed.
    bool walk() {
        return walk_entries(
            [&](fs::recursive_directory_iterator& it) {
                ++walked_entries_;
                visit(it);
            },
            true);
    }

    /// Hands every entry of the folder to `on_entry`, asking between two whether to stop when
    /// `stoppable`; false when the walk could not be completed.
    template <class OnEntry> bool walk_entries(OnEntry on_entry, bool stoppable) {
        std::error_code error;
        fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied,
                                            error);
        if (error) {
            report_.folder_error = error.message();
            return false;
        }
        for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error) {
                report_.folder_error = error.message();
                return false;
            }
            if (stoppable && stop_requested()) {
                return false;
            }
            on_entry(it);
        }
        if (error) {
            report_.folder_error = error.message();
            return false;
        }
        return true;
    }

    /// Files renamed, moved or removed while the walk ran were seen under a name they no longer
    /// have, or not at all (moved behind the walk). Lists the folder once more (names and types
    /// only, so quickly that it is not stopped midway): a file seen that is gone is not counted
    /// (and leaves the index), one not seen is read now. True when nothing had changed; nothing
    /// when the folder could not be listed again or the indexing was asked to stop.
    std::optional<bool> settle() {
        ++settle_pass_;
        std::size_t still_there = 0;
        std::vector<fs::path> arrived;
        const bool walked = walk_entries(
            [&](fs::recursive_directory_iterator& it) {
                std::error_code error;
                if (it->is_directory(error)) {
                    if (it->path().filename().string().starts_with('.')) {
                        it.disable_recursion_pending();
                    }
                    return;
                }
                if (it->is_symlink(error) || !it->is_regular_file(error)) {
                    return;
                }
                const std::string& key = it->path().native();
                if (const auto seen = seen_.find(key); seen != seen_.end()) {
                    seen->second.pass = settle_pass_;
                    ++still_there;
                } else if (!unread_.contains(key) && is_indexed_file_name(it->path().filename()) &&
                           !others_.contains(key)) {
                    arrived.push_back(it->path());
                }
            },
            false);
        if (!walked) {
            return std::nullopt;
        }
        const bool unchanged = still_there == seen_.size() && arrived.empty();
        if (still_there != seen_.size()) {
            std::erase_if(seen_, [&](const auto& seen) {
                if (seen.second.pass == settle_pass_) {
                    return false;
                }
                forget_seen(seen.first, seen.second.read);
                return true;
            });
        }
        for (const auto& path : arrived) {
            if (stop_requested()) {
                return std::nullopt;
            }
            consider(path);
        }
        return unchanged;
    }

    /// A file the walk counted is gone: it counts no more, and when this walk stored it, it
    /// leaves the index with the gone ones.
    void forget_seen(const std::string& path, bool read) {
        --report_.found;
        if (!read) {
            --report_.unchanged;
            return;
        }
        const auto waiting =
            std::find_if(batch_.begin(), batch_.end(),
                         [&](const IndexedFile& file) { return file.path == path; });
        if (waiting != batch_.end()) {
            batch_.erase(waiting); // never stored
            return;
        }
        finish_writing(); // it may be in the batch being written
        --report_.indexed;
        if (!known_.contains(path)) {
            stored_then_gone_.push_back(path);
        }
    }

    void visit(fs::recursive_directory_iterator& it) {
        const fs::directory_entry& entry = *it;
        const fs::path& path = entry.path();
        std::error_code error;
        // Hidden files and folders (including the "._" companions some systems write) are not
        // part of a library.
        if (path.filename().string().starts_with('.')) {
            if (entry.is_directory(error)) {
                it.disable_recursion_pending();
            } else if (hooks_.edit_copy_found && entry.is_regular_file(error) &&
                       is_wave_edit_copy_name(path.filename().string())) {
                hooks_.edit_copy_found(path);
            }
            return;
        }
        const fs::file_status status = entry.symlink_status(error);
        if (fs::is_symlink(status)) {
            visit_link(path);
            return;
        }
        if (fs::is_regular_file(status)) {
            if (is_indexed_file_name(path.filename())) {
                consider(path);
            } else if (is_image_extension(path)) {
                images_.add(path);
            }
        } else if (!fs::is_directory(status) && is_indexed_file_name(path.filename())) {
            // Never opened: reading a named pipe or a device could wait for ever.
            report_.skipped.push_back({path.string(), not_a_file_reason(status)});
        }
    }

    static std::string not_a_file_reason(const fs::file_status& status) {
        switch (status.type()) {
        case fs::file_type::fifo:
            return "not a regular file (a named pipe)";
        case fs::file_type::socket:
            return "not a regular file (a socket)";
        case fs::file_type::block:
        case fs::file_type::character:
            return "not a regular file (a device)";
        default:
            return "not a regular file";
        }
    }

    void visit_link(const fs::path& path) {
        std::error_code error;
        const fs::path target = fs::canonical(path, error);
        if (error) {
            if (is_audio_extension(path)) {
                report_.skipped.push_back({path.string(), "broken link"});
            }
            return;
        }
        if (!PathGuard::is_within(root_, target)) {
            if (is_audio_extension(path) || fs::is_directory(target, error)) {
                report_.skipped.push_back(
                    {path.string(), "links to a place outside the library folder"});
            }
            return;
        }
        // A link to a file or folder inside the library adds nothing: the walk indexes every
        // file of the library once, where it really is.
    }

    void consider(const fs::path& path) {
        if (others_.contains(path.string())) {
            return;
        }
        consider_file(path);
        if (hooks_.file_done) {
            hooks_.file_done(report_, path);
        }
    }

    void consider_file(const fs::path& path) {
        ++report_.found;
        std::error_code error;
        Candidate candidate{path, 0, 0};
        candidate.size = static_cast<std::int64_t>(fs::file_size(path, error));
        if (!error) {
            candidate.mtime_ns = mtime_ns_of(path, error);
        }
        if (error) {
            report_.skipped.push_back({path.string(), error.message()});
            unread_.insert(path.string());
            return;
        }
        const std::string key = path.string();
        if (const auto known = known_.find(key); known != known_.end() &&
                                                 known->second.size == candidate.size &&
                                                 known->second.mtime_ns == candidate.mtime_ns) {
            seen_[key] = {false, settle_pass_};
            ++report_.unchanged;
            return;
        }
        seen_[key] = {true, settle_pass_};
        analyse(candidate);
    }

    void analyse(const Candidate& candidate) {
        auto result = analyse_audio_file(candidate.path);
        if (auto* failure = std::get_if<AnalysisFailure>(&result)) {
            // A file that no longer reads is dropped from the index with the others that are
            // gone; the report says why.
            seen_.erase(candidate.path.string());
            unread_.insert(candidate.path.string());
            report_.skipped.push_back({candidate.path.string(), failure->reason});
            return;
        }
        IndexedFile file;
        file.path = candidate.path.string();
        file.folder = candidate.path.parent_path().lexically_relative(root_).generic_string();
        if (file.folder == ".") {
            file.folder.clear();
        }
        file.name = candidate.path.filename().string();
        file.extension = lower_extension(candidate.path);
        file.size = candidate.size;
        file.mtime_ns = candidate.mtime_ns;
        file.analysis = std::move(std::get<AudioAnalysis>(result));
        if (batch_.empty()) {
            batch_started_ = Clock::now();
        }
        batch_bytes_ += file.analysis.peaks.values.size() * sizeof(float) + sizeof(IndexedFile);
        batch_.push_back(std::move(file));
        if ((batch_.size() >= kBatchFiles || Clock::now() - batch_started_ >= kBatchWait) &&
            !(still_writing() && batch_.size() < kMaxBatchFiles && batch_bytes_ < kMaxBatchBytes)) {
            flush();
        }
    }

    /// The previous batch is still being written.
    bool still_writing() const {
        return writing_.valid() &&
               writing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }

    /// Starts writing the batch read so far, in one transaction, on a thread of its own: the
    /// next batch is read while it is written. One batch is written at a time.
    void flush() {
        if (batch_.empty()) {
            return;
        }
        finish_writing();
        writing_files_ = batch_.size();
        writing_ =
            std::async(std::launch::async, [this, database_id = report_.database_id,
                                            files = std::move(batch_), now = utc_now_text()] {
                store_.with([&](Database& db) {
                    Transaction transaction(db);
                    store_indexed_files(db, database_id, files, now);
                    transaction.commit();
                });
            });
        batch_.clear();
        batch_bytes_ = 0;
    }

    /// Waits until the batch being written is stored (a failed write throws here), then tells
    /// of it.
    void finish_writing() {
        if (!writing_.valid()) {
            return;
        }
        writing_.get();
        report_.indexed += writing_files_;
        writing_files_ = 0;
        if (hooks_.progress) {
            hooks_.progress(report_);
        }
    }

    /// Every file read so far is stored when this returns.
    void store_read_files() {
        flush();
        finish_writing();
    }

    void drop_missing() {
        std::vector<std::pair<std::int64_t, std::string>> gone;
        for (const auto& [path, file] : known_) {
            // A database can hold files of several folders; only this folder's are judged.
            if (!seen_.contains(path) && PathGuard::is_within(root_, fs::path(path))) {
                gone.emplace_back(file.id, path);
            }
        }
        if (gone.empty() && stored_then_gone_.empty()) {
            return;
        }
        // Files this walk added and saw go again were never in the index before it: they go
        // without counting as removed.
        const std::size_t known_gone = gone.size();
        store_.with([&](Database& db) {
            for (const auto& path : stored_then_gone_) {
                if (const auto stored = known_file(db, report_.database_id, path)) {
                    gone.emplace_back(stored->id, path);
                }
            }
        });
        store_.with([&](Database& db) {
            Transaction transaction(db);
            // A sound renamed while the walk ran has its new path already: it stays.
            auto still_there = db.prepare("SELECT 1 FROM sound_assets WHERE id = ?1 AND path = ?2");
            std::vector<std::int64_t> ids;
            std::size_t removed = 0;
            for (std::size_t i = 0; i < gone.size(); ++i) {
                still_there.reset();
                still_there.bind(1, gone[i].first).bind(2, std::string_view(gone[i].second));
                if (still_there.step()) {
                    ids.push_back(gone[i].first);
                    removed += i < known_gone ? 1 : 0;
                }
            }
            remove_indexed_files(db, ids);
            transaction.commit();
            report_.removed = removed;
        });
    }

    Store& store_;
    fs::path root_;
    const IndexerHooks& hooks_;
    IndexReport report_;
    std::unordered_map<std::string, KnownFile> known_;
    struct SeenFile {
        /// Read by this walk (else found unchanged).
        bool read = false;
        /// The last listing of the folder that found it (0: the walk itself).
        int pass = 0;
    };
    /// Files of the folder counted now (indexed or found unchanged).
    std::unordered_map<std::string, SeenFile> seen_;
    /// Audio files the walk could not read (skipped with their reason).
    std::unordered_set<std::string> unread_;
    int settle_pass_ = 0;
    /// Entries of every kind the walk met (hidden ones too).
    std::size_t walked_entries_ = 0;
    /// Files this walk stored that were gone by its end.
    std::vector<std::string> stored_then_gone_;
    /// Files of this folder that other databases hold.
    std::unordered_set<std::string> others_;
    std::vector<IndexedFile> batch_;
    /// About the memory the batch holds.
    std::size_t batch_bytes_ = 0;
    FolderImages images_;
    Clock::time_point batch_started_;
    const std::function<void()> store_read_files_ = [this] { store_read_files(); };
    /// The batch being written, and its number of files.
    std::future<void> writing_;
    std::size_t writing_files_ = 0;
};

} // namespace

std::string lower_extension(const fs::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty() && extension.front() == '.') {
        extension.erase(0, 1);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool is_indexed_file_name(const fs::path& name) {
    return !name.filename().string().starts_with('.') && is_audio_extension(name);
}

IndexReport index_library_folder(Store& store, std::int64_t database_id, const fs::path& root,
                                 const IndexerHooks& hooks) {
    return FolderIndexer(store, database_id, root, hooks).run();
}

} // namespace quillarby::sidecar
