#pragma once
// The result columns a search may filter and sort by (the page's column ids), with the SQL that
// reads each from the `sound_assets` row aliased `a`.

#include <span>
#include <string_view>

namespace quillarby::sidecar {

enum class ColumnKind {
    Text,   // compared as text, without regard to letter case when sorting
    Number, // compared as numbers; `min`/`max` filters allowed
    Tags,   // a list of tags; a `values` filter matches any one tag
};

struct SoundColumn {
    std::string_view id;
    std::string_view sql;
    ColumnKind kind;
    /// Carried in a record's `table_metadata` (the others are record fields of their own).
    bool table_metadata;
};

/// Every column except the relevance score and the picture, which have no stored value.
std::span<const SoundColumn> sound_columns();

/// The column with this id, or nullptr.
const SoundColumn* find_sound_column(std::string_view id);

} // namespace quillarby::sidecar
