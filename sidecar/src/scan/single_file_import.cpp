/*
 * Adds one audio file to a sound database and counts the audio files below a folder. The import
 * takes the file's size and time first, looks them up in the store, analyses the file outside any
 * store call, and last writes the result in one transaction. Failures of the file system or of the
 * analysis come back as text in the outcome.
 */
#include "scan/single_file_import.h"

#include "sound/audio_analysis.h"
#include "sound/index_store.h"
#include "sound/indexer.h"

#include <chrono>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

SingleFileOutcome import_single_file(Store& store, std::int64_t database_id, const fs::path& file,
                                     const fs::path& library_folder) {
    if (!is_audio_extension(file)) {
        return {false, "not an audio file"};
    }
    // Size and time are taken before the analysis, so a file rewritten meanwhile is stored under
    // its old values and a later import reads it again.
    std::error_code error;
    const auto size = static_cast<std::int64_t>(fs::file_size(file, error));
    if (error) {
        return {false, error.message()};
    }
    const auto time = fs::last_write_time(file, error);
    if (error) {
        return {false, error.message()};
    }
    const std::int64_t mtime_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    const auto known =
        store.with([&](Database& db) { return known_file(db, database_id, file.string()); });
    if (known && known->size == size && known->mtime_ns == mtime_ns) {
        return {true, ""};
    }
    auto result = analyse_audio_file(file);
    if (auto* failure = std::get_if<AnalysisFailure>(&result)) {
        return {false, failure->reason};
    }
    IndexedFile indexed;
    indexed.path = file.string();
    // With the library at /lib, /lib/drums/kick.wav gives "drums"; a file directly in /lib gives
    // "." and one outside it a path starting with "..", both stored as an empty folder.
    indexed.folder = file.parent_path().lexically_relative(library_folder).generic_string();
    if (indexed.folder == "." || indexed.folder.starts_with("..")) {
        indexed.folder.clear();
    }
    indexed.name = file.filename().string();
    indexed.extension = lower_extension(file);
    indexed.size = size;
    indexed.mtime_ns = mtime_ns;
    indexed.analysis = std::move(std::get<AudioAnalysis>(result));
    store.with([&](Database& db) {
        Transaction transaction(db);
        store_indexed_files(db, database_id, std::span(&indexed, 1), utc_now_text());
        transaction.commit();
    });
    return {true, ""};
}

std::size_t count_audio_files(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const auto& path = it->path();
        if (path.filename().string().starts_with('.')) {
            // Entries inside a hidden folder need not have hidden names, so the walk must be kept
            // from entering it.
            if (it->is_directory(error)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (is_audio_extension(path) && !it->is_directory(error)) {
            ++count;
        }
    }
    return count;
}

} // namespace quillarby::sidecar
