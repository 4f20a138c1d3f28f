/*
 * Builds the column list of a sound query and turns a result row into a JSON record, reading by
 * position. The list is the fixed base columns followed by the table metadata columns of
 * sound_columns(), and asset_record walks the same order with a running index. A change to one
 * side therefore needs the same change in the other.
 */
#include "sound/asset_record.h"

#include "sound/sound_columns.h"

#include <array>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// The record's own fields, before the table metadata columns.
constexpr std::array<std::string_view, 15> kBaseColumns = {
    "a.id",
    "a.database_id",
    "a.path",
    "a.name",
    "a.extension",
    "a.size",
    "a.duration",
    "a.sample_rate",
    "a.channels",
    "a.bit_depth",
    "a.sample_format",
    "a.loudness_lufs",
    "a.peak_dbfs",
    "a.channel_layout",
    "(SELECT w.artwork_key FROM sound_asset_artwork w WHERE w.asset_id = a.id)"};

std::string build_select_list() {
    std::string list;
    for (const auto column : kBaseColumns) {
        list += (list.empty() ? "" : ", ") + std::string(column);
    }
    for (const auto& column : sound_columns()) {
        if (column.table_metadata) {
            list += ", " + std::string(column.sql);
        }
    }
    return list;
}

// Applies the same filter as build_select_list; if the two differ, the count no longer matches the
// list.
int count_select_list() {
    int count = static_cast<int>(kBaseColumns.size());
    for (const auto& column : sound_columns()) {
        count += column.table_metadata ? 1 : 0;
    }
    return count;
}

json optional_number(const Statement& row, int column) {
    return row.is_null(column) ? json(nullptr) : json(row.column_double(column));
}

} // namespace

const std::string& asset_select_list() {
    static const std::string list = build_select_list();
    return list;
}

int asset_select_count() {
    static const int count = count_select_list();
    return count;
}

json asset_record(const Statement& row, int first) {
    // With first = 3, the id is read from column 3 and the first table metadata column from 3 + 15
    // = 18.
    int c = first;
    json record;
    record["id"] = row.column_int64(c++);
    record["database_id"] = row.column_int64(c++);
    record["path"] = row.column_text(c++);
    record["name"] = row.column_text(c++);
    record["extension"] = row.column_text(c++);
    record["size"] = row.column_int64(c++);
    record["duration"] = row.column_double(c++);
    record["sample_rate"] = row.column_int64(c++);
    record["channels"] = row.column_int64(c++);
    // The index moves on in a separate step because this line uses it twice.
    record["bit_depth"] = row.is_null(c) ? json(nullptr) : json(row.column_int64(c));
    ++c;
    const std::string sample_format = row.column_text(c++);
    const json loudness = optional_number(row, c++);
    const json peak = optional_number(row, c++);
    // With exceptions turned off, malformed text gives a discarded value, which is not an array
    // and so becomes an empty list.
    json layout = json::parse(row.column_text(c++), nullptr, false);
    if (!layout.is_array()) {
        layout = json::array();
    }
    if (row.is_null(c)) {
        record["has_artwork"] = false;
        record["artwork_key"] = nullptr;
    } else {
        record["has_artwork"] = true;
        record["artwork_key"] = row.column_text(c);
    }
    ++c;
    record["metadata"] = {
        {"audio_layout", {{"channels", std::move(layout)}}},
        {"sample_format", sample_format},
        {"loudness", {{"integrated_lufs", loudness}, {"peak_dbfs", peak}}},
    };
    json table = json::object();
    for (const auto& column : sound_columns()) {
        if (!column.table_metadata) {
            continue;
        }
        // A null or an empty text leaves its key out of the table; the index still advances, so
        // the next column stays aligned.
        if (!row.is_null(c)) {
            if (column.kind == ColumnKind::Number) {
                table[std::string(column.id)] = row.column_double(c);
            } else if (auto text = row.column_text(c); !text.empty()) {
                table[std::string(column.id)] = std::move(text);
            }
        }
        ++c;
    }
    record["table_metadata"] = std::move(table);
    return record;
}

} // namespace quillarby::sidecar
