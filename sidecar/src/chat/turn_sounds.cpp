#include "chat/turn_sounds.h"

#include "sound/search_request.h"
#include "sound/sound_search.h"

#include <algorithm>

namespace quillarby::sidecar {

namespace {

std::string in_list(std::size_t count, int first_index) {
    std::string sql = "(";
    for (std::size_t i = 0; i < count; ++i) {
        sql += (i == 0 ? "?" : ", ?") + std::to_string(first_index + static_cast<int>(i));
    }
    return sql + ")";
}

} // namespace

TurnSounds::TurnSounds(Store& store, const std::vector<std::filesystem::path>& library_folders)
    : store_(store) {
    for (const auto& folder : library_folders) {
        std::error_code error;
        const auto root = std::filesystem::canonical(folder, error);
        if (!error) {
            roots_.push_back(root.string());
        }
    }
}

std::vector<std::int64_t>
TurnSounds::databases_in_scope(Database& db,
                               const std::optional<std::vector<std::int64_t>>& database_ids) const {
    std::vector<std::int64_t> ids;
    auto select = db.prepare("SELECT id, root FROM sound_databases ORDER BY id");
    while (select.step()) {
        const auto id = select.column_int64(0);
        const bool in_service =
            std::find(roots_.begin(), roots_.end(), select.column_text(1)) != roots_.end();
        const bool chosen = !database_ids || std::find(database_ids->begin(), database_ids->end(),
                                                       id) != database_ids->end();
        if (in_service && chosen) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::vector<TurnSound>
TurnSounds::search(const std::string& text,
                   const std::optional<std::vector<std::int64_t>>& database_ids, int limit) {
    const TextMatch match = text_match(text, true);
    if (match.empty()) {
        return {};
    }
    return store_.with([&](Database& db) {
        SearchTarget target;
        target.database_ids = databases_in_scope(db, database_ids);
        std::vector<TurnSound> sounds;
        if (target.database_ids.empty()) {
            return sounds;
        }
        SearchRequest request;
        request.q = text;
        request.page_size = limit;
        const auto page = search_sounds(db, request, target, match, "search_score");
        for (const auto& record : page.records) {
            TurnSound sound;
            sound.asset_id = record.value("id", std::int64_t{0});
            sound.name = record.value("name", std::string());
            sound.path = record.value("path", std::string());
            sound.folder = std::filesystem::path(sound.path).parent_path().string();
            sound.duration = record.value("duration", 0.0);
            sound.score = record.value("search_score", 0.0);
            sounds.push_back(std::move(sound));
        }
        return sounds;
    });
}

std::vector<TurnSound>
TurnSounds::near_length(double seconds, const std::string& except_path,
                        const std::optional<std::vector<std::int64_t>>& database_ids, int limit) {
    return store_.with([&](Database& db) {
        const auto ids = databases_in_scope(db, database_ids);
        std::vector<TurnSound> sounds;
        if (ids.empty()) {
            return sounds;
        }
        auto select =
            db.prepare("SELECT id, name, path, folder, duration FROM sound_assets"
                       " WHERE path <> ?1 AND database_id IN " +
                       in_list(ids.size(), 4) + " ORDER BY abs(duration - ?2), id LIMIT ?3");
        select.bind(1, except_path).bind(2, seconds).bind(3, limit);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            select.bind(4 + static_cast<int>(i), ids[i]);
        }
        while (select.step()) {
            sounds.push_back({select.column_int64(0), select.column_text(1), select.column_text(2),
                              select.column_text(3), select.column_double(4), 0});
        }
        return sounds;
    });
}

nlohmann::json turn_sound_json(const TurnSound& sound, bool with_score) {
    nlohmann::json record = {{"assetId", sound.asset_id},
                             {"name", sound.name},
                             {"path", sound.path},
                             {"duration", sound.duration}};
    if (with_score) {
        record["score"] = sound.score;
    }
    return record;
}

} // namespace quillarby::sidecar
