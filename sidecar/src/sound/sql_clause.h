#pragma once
// A piece of SQL with "?" placeholders and the values for them, in order.

#include "store/database.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

using SqlValue = std::variant<std::int64_t, double, std::string>;

struct SqlClause {
    std::string sql;
    std::vector<SqlValue> values;

    /// Appends " AND (<sql>)" with its values.
    void and_also(const SqlClause& other);
    /// The clause and its values as one text, to name what it selects in a cache.
    std::string key() const;
};

/// Binds `values` to the statement's placeholders from `first` on; answers the next index.
int bind_values(Statement& statement, const std::vector<SqlValue>& values, int first = 1);

} // namespace quillarby::sidecar
