#include "sound/sound_library.h"

#include <algorithm>
#include <iostream>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

SoundLibrary::SoundLibrary(Store& store, const std::vector<fs::path>& folders,
                           std::vector<std::string>& notices)
    : store_(store) {
    for (const auto& folder : folders) {
        std::error_code error;
        const fs::path root = fs::canonical(folder, error);
        if (error || !fs::is_directory(root, error)) {
            notices.push_back("sound library folder " + folder.string() +
                              " is not a readable folder; left out");
            continue;
        }
        const bool known = std::any_of(rows_.begin(), rows_.end(),
                                       [&](const auto& row) { return row.root == root.string(); });
        if (!known) {
            rows_.push_back(
                store_.with([&](Database& db) { return ensure_sound_database(db, root); }));
        }
    }
    const auto total = store_.with([](Database& db) {
        auto count = db.prepare("SELECT count(*) FROM sound_databases");
        count.step();
        return count.column_int64(0);
    });
    all_in_service_ = total == static_cast<std::int64_t>(rows_.size());
    for (const auto& row : rows_) {
        states_.push_back({row, false, std::nullopt});
    }
}

SoundLibrary::~SoundLibrary() {
    if (indexer_.joinable()) {
        indexer_.request_stop();
        indexer_.join();
    }
}

void SoundLibrary::start_indexing() {
    {
        std::lock_guard lock(mutex_);
        if (!indexing_done_) {
            return;
        }
        indexing_done_ = false;
        for (auto& state : states_) {
            state.indexing = true;
        }
    }
    indexer_ = std::jthread([this](std::stop_token stop) { index_all(stop); });
}

void SoundLibrary::wait_until_indexed() {
    std::unique_lock lock(mutex_);
    indexed_.wait(lock, [&] { return indexing_done_; });
}

void SoundLibrary::index_all(const std::stop_token& stop) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        IndexerHooks hooks;
        hooks.should_stop = [&stop] { return stop.stop_requested(); };
        hooks.progress = [&](const IndexReport& progress) {
            ++generation_;
            std::lock_guard lock(mutex_);
            states_[i].report = progress;
        };
        IndexReport report;
        try {
            report = index_library_folder(store_, row.id, row.root, hooks);
        } catch (const std::exception& error) {
            report.database_id = row.id;
            report.folder_error = error.what();
        }
        std::cerr << "quillarby-sidecar: indexed " << row.root << ": " << report.indexed
                  << " read, " << report.unchanged << " unchanged, " << report.removed
                  << " removed, " << report.skipped.size() << " skipped in " << report.seconds
                  << " s" << (report.folder_error.empty() ? "" : " (" + report.folder_error + ")")
                  << std::endl;
        for (const auto& skip : report.skipped) {
            std::cerr << "quillarby-sidecar: skipped " << skip.path << ": " << skip.reason
                      << std::endl;
        }
        ++generation_; // sounds may have left the index
        std::lock_guard lock(mutex_);
        states_[i].indexing = false;
        states_[i].report = std::move(report);
        if (stop.stop_requested()) {
            break;
        }
    }
    std::lock_guard lock(mutex_);
    for (auto& state : states_) {
        state.indexing = false;
    }
    indexing_done_ = true;
    indexed_.notify_all();
}

std::vector<SoundLibrary::DatabaseState> SoundLibrary::databases() const {
    std::lock_guard lock(mutex_);
    return states_;
}

std::optional<SoundLibrary::DatabaseState> SoundLibrary::database(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    for (const auto& state : states_) {
        if (state.row.id == id) {
            return state;
        }
    }
    return std::nullopt;
}

SearchTarget SoundLibrary::target_of(const SearchScope& scope) const {
    SearchTarget target;
    for (const auto& row : rows_) {
        const bool listed =
            !scope.database_ids || std::find(scope.database_ids->begin(), scope.database_ids->end(),
                                             row.id) != scope.database_ids->end();
        const bool named = !scope.database_id || *scope.database_id == row.id;
        if (listed && named) {
            target.database_ids.push_back(row.id);
        }
    }
    target.every_database = all_in_service_ && target.database_ids.size() == rows_.size();
    return target;
}

} // namespace quillarby::sidecar
