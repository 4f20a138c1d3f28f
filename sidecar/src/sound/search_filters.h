#pragma once
// Column filters of a search, as the page sends them in `filters` (JSON text):
// {columnId: {"values": […]} | {"operator": "empty"} | {"min": n, "max": n}}.

#include "sound/sound_columns.h"
#include "sound/sql_clause.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

struct ColumnFilter {
    /// The column; nullptr for the relevance score.
    const SoundColumn* column = nullptr;
    enum class Kind { Values, Empty, Range } kind = Kind::Values;
    std::vector<SqlValue> values;
    std::optional<double> min;
    std::optional<double> max;
};

/// Reads the filters text; anything malformed throws ValidationError at ["query", "filters"].
std::vector<ColumnFilter> parse_search_filters(std::string_view text);

/// The SQL condition for one filter on the row `a`; `score_sql` is the relevance score's
/// expression, or empty when the search has no text (then no sound has a score).
SqlClause filter_clause(const ColumnFilter& filter, std::string_view score_sql);

} // namespace quillarby::sidecar
