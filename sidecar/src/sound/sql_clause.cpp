/*
 * Builds WHERE conditions piece by piece, keeping the values in the same order as their "?" marks,
 * because binding later pairs them by position alone.
 */
#include "sound/sql_clause.h"

namespace quillarby::sidecar {

void SqlClause::and_also(const SqlClause& other) {
    if (other.sql.empty()) {
        return;
    }
    // The parentheses keep an OR inside the added clause from mixing with the AND; the first
    // clause gets no AND.
    sql += (sql.empty() ? "(" : " AND (") + other.sql + ")";
    values.insert(values.end(), other.values.begin(), other.values.end());
}

std::string SqlClause::key() const {
    std::string text = sql;
    for (const auto& value : values) {
        // The type index keeps equal-looking values apart: integer 5 gives "0:5", text "5" gives
        // "2:5".
        text += '\n' + std::to_string(value.index()) + ':';
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                    text += v;
                } else {
                    text += std::to_string(v);
                }
            },
            value);
    }
    return text;
}

int bind_values(Statement& statement, const std::vector<SqlValue>& values, int first) {
    int index = first;
    for (const auto& value : values) {
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                    statement.bind(index, std::string_view(v));
                } else {
                    statement.bind(index, v);
                }
            },
            value);
        ++index;
    }
    // Three values bound from 3 on return 6.
    return index;
}

} // namespace quillarby::sidecar
