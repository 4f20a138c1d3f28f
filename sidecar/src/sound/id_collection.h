#pragma once
// Reads a long list of ids out of a query in one step: the query hands each id to the SQL
// function quillarby_collect_id(?1, id), which appends it to the list bound as ?1, and counts
// them, so the rows never come out one by one through the statement interface.

#include "store/database.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillarby::sidecar {

using IdList = std::vector<std::int64_t>;

/// Runs `sql`, one aggregate row such as "SELECT count(quillarby_collect_id(?1, rowid)) FROM …",
/// after `bind(statement)` bound its other parameters (from ?2), and answers the ids collected,
/// ascending (sorted only when the query did not hand them out in order).
template <class Bind> IdList collect_ids(Database& db, const std::string& sql, Bind&& bind);

namespace detail {
inline constexpr const char* kIdListPointer = "quillarby_id_list";
/// Prepares `sql`, registering quillarby_collect_id on the connection on first use.
Statement prepare_collecting(Database& db, const std::string& sql);
} // namespace detail

template <class Bind> IdList collect_ids(Database& db, const std::string& sql, Bind&& bind) {
    IdList ids;
    auto statement = detail::prepare_collecting(db, sql);
    statement.bind_pointer(1, &ids, detail::kIdListPointer);
    bind(statement);
    statement.step();
    if (!std::is_sorted(ids.begin(), ids.end())) {
        std::sort(ids.begin(), ids.end());
    }
    return ids;
}

} // namespace quillarby::sidecar
