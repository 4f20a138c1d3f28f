#include "similar/descriptor_store.h"

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

namespace quillarby::sidecar {

namespace {

constexpr std::array kDescriptorStoreMigrations = {
    Migration{"similar-0001-descriptors",
              "CREATE TABLE sound_descriptors ("
              " asset_id INTEGER PRIMARY KEY REFERENCES sound_assets(id) ON DELETE CASCADE,"
              " file_size INTEGER NOT NULL,"
              " modified INTEGER NOT NULL,"
              " vector TEXT NOT NULL);"},
};

struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modified = 0;
};

FileStamp stamp_of(const std::filesystem::path& file) {
    std::error_code error;
    FileStamp stamp;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        return stamp;
    }
    const auto written = std::filesystem::last_write_time(file, error);
    if (error) {
        return stamp;
    }
    stamp.size = static_cast<std::int64_t>(size);
    stamp.modified =
        std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    return stamp;
}

std::optional<SoundDescriptors> parse_vector(const std::string& text) {
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array() || parsed.size() != descriptor_size()) {
        return std::nullopt;
    }
    SoundDescriptors values;
    for (const auto& value : parsed) {
        if (!value.is_number()) {
            return std::nullopt;
        }
        values.push_back(value.get<double>());
    }
    return values;
}

} // namespace

std::span<const Migration> descriptor_migrations() {
    return kDescriptorStoreMigrations;
}

std::optional<SoundDescriptors> sound_descriptors(Store& store, std::int64_t asset_id,
                                                  const std::filesystem::path& file) {
    const FileStamp stamp = stamp_of(file);
    if (stamp.size < 0) {
        return std::nullopt;
    }
    auto stored = store.with([&](Database& db) -> std::optional<SoundDescriptors> {
        auto select = db.prepare("SELECT vector FROM sound_descriptors"
                                 " WHERE asset_id = ?1 AND file_size = ?2 AND modified = ?3");
        select.bind(1, asset_id).bind(2, stamp.size).bind(3, stamp.modified);
        if (!select.step()) {
            return std::nullopt;
        }
        return parse_vector(select.column_text(0));
    });
    if (stored) {
        return stored;
    }
    auto described = describe_sound(file);
    auto* values = std::get_if<SoundDescriptors>(&described);
    if (values == nullptr) {
        return std::nullopt;
    }
    const std::string text = nlohmann::json(*values).dump();
    store.with([&](Database& db) {
        auto upsert = db.prepare(
            "INSERT INTO sound_descriptors (asset_id, file_size, modified, vector)"
            " SELECT ?1, ?2, ?3, ?4 WHERE EXISTS (SELECT 1 FROM sound_assets WHERE id = ?1)"
            " ON CONFLICT (asset_id) DO UPDATE SET file_size = excluded.file_size,"
            " modified = excluded.modified, vector = excluded.vector");
        upsert.bind(1, asset_id).bind(2, stamp.size).bind(3, stamp.modified).bind(4, text);
        upsert.step();
    });
    return *values;
}

} // namespace quillarby::sidecar
