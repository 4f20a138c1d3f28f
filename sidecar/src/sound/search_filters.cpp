/*
 * Turns the JSON text of column filters into checked ColumnFilter values, and each of those into
 * an SQL condition with its bound values. parse_search_filters reads the object and hands each
 * entry to parse_one, which looks up the column and settles on one form; filter_clause later
 * writes the SQL for that form. Values from the request travel as `?` parameters, while the SQL
 * text is built from column definitions, the score expression and fixed pieces. Bad input ends in
 * ValidationError through malformed, so no partial list is returned.
 */
#include "sound/search_filters.h"

#include "http/json_body.h"
#include "http/validation.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

[[noreturn]] void malformed(const std::string& why) {
    throw ValidationError(why, {"query", "filters"}, "value_error");
}

double finite_number(const json& value, const std::string& where) {
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        malformed(where + " must be a number");
    }
    return value.get<double>();
}

// Number columns and the score accept a number or a text that is a number from end to end: "12.5"
// passes, "12 dB" and "" do not. Other columns bind text, so a JSON number is written out, 12
// becoming "12".
SqlValue filter_value(const ColumnFilter& filter, const json& value, const std::string& key) {
    const bool numeric = filter.column == nullptr || filter.column->kind == ColumnKind::Number;
    if (numeric) {
        if (value.is_number()) {
            return finite_number(value, "a value of " + key);
        }
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            double number = 0.0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(number)) {
                return number;
            }
        }
        malformed("the values of " + key + " must be numbers");
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number()) {
        return value.dump();
    }
    malformed("the values of " + key + " must be texts or numbers");
}

ColumnFilter parse_one(const std::string& key, const json& spec) {
    ColumnFilter filter;
    // The score is not a column, so its filter keeps a null `column`, which the code below treats
    // as numeric.
    if (key != "score") {
        filter.column = find_sound_column(key);
        if (filter.column == nullptr) {
            malformed("unknown filter column " + key);
        }
    }
    if (!spec.is_object() || spec.empty()) {
        malformed("the filter of " + key + " must be an object with values, operator, min or max");
    }
    const bool numeric = filter.column == nullptr || filter.column->kind == ColumnKind::Number;
    for (const auto& [name, value] : spec.items()) {
        if (name == "values") {
            if (!value.is_array()) {
                malformed("values of " + key + " must be a list");
            }
            filter.kind = ColumnFilter::Kind::Values;
            for (const auto& item : value) {
                filter.values.push_back(filter_value(filter, item, key));
            }
        } else if (name == "operator") {
            // Comparing the JSON value directly also rejects values that are not strings, without
            // a separate type check.
            if (value != "empty") {
                malformed("the operator of " + key + " must be \"empty\"");
            }
            filter.kind = ColumnFilter::Kind::Empty;
        } else if (name == "min" || name == "max") {
            if (!numeric) {
                malformed(key + " is not a number column; min and max do not apply");
            }
            filter.kind = ColumnFilter::Kind::Range;
            (name == "min" ? filter.min : filter.max) = finite_number(value, name + " of " + key);
        } else {
            malformed("unknown filter field " + name + " for " + key);
        }
    }
    // The loop above lets the last field read decide `kind`, so this count is what guarantees that
    // the kind fits the data. {"min": 1, "max": 5} counts as one form; {"values": [3], "min": 1}
    // counts as two and is refused.
    const int forms = (spec.contains("values") ? 1 : 0) + (spec.contains("operator") ? 1 : 0) +
                      (spec.contains("min") || spec.contains("max") ? 1 : 0);
    if (forms != 1) {
        malformed("the filter of " + key + " mixes values, operator and min/max");
    }
    return filter;
}

} // namespace

std::vector<ColumnFilter> parse_search_filters(std::string_view text) {
    auto read = read_json(text);
    // `document` points into `read`, which therefore has to live until the loop is done.
    const auto* document = std::get_if<json>(&read);
    if (document == nullptr) {
        malformed("filters must be JSON: " + std::get<JsonReadError>(read).message);
    }
    if (!document->is_object()) {
        malformed("filters must be a JSON object");
    }
    std::vector<ColumnFilter> filters;
    for (const auto& [key, spec] : document->items()) {
        filters.push_back(parse_one(key, spec));
    }
    return filters;
}

// The condition can contain a bare OR, so a caller that joins it to others with AND has to put it
// in brackets. The entries of `values` stand in the order of their `?` marks and must be bound in
// that order.
SqlClause filter_clause(const ColumnFilter& filter, std::string_view score_sql) {
    SqlClause clause;
    std::string target;
    if (filter.column != nullptr) {
        target = std::string(filter.column->sql);
    } else if (!score_sql.empty()) {
        target = std::string(score_sql);
    } else {
        // Without search text no sound has a score: only "empty" matches.
        clause.sql = filter.kind == ColumnFilter::Kind::Empty ? "1" : "0";
        return clause;
    }
    const bool tags = filter.column != nullptr && filter.column->kind == ColumnKind::Tags;
    switch (filter.kind) {
    case ColumnFilter::Kind::Empty:
        clause.sql = tags ? "a.tags_key IS NULL OR a.tags_key = ''"
                          : target + " IS NULL OR " + target + " = ''";
        break;
    case ColumnFilter::Kind::Values:
        // An empty list selects nothing, so the condition is a constant false rather than an IN
        // with no members.
        if (filter.values.empty()) {
            clause.sql = "0";
            break;
        }
        // Two values give "target IN (?, ?)" for an ordinary column, and two instr tests joined by
        // OR for tags, where one matching tag is enough. The commas around the tag make it match
        // whole entries: "Rain " is looked up as ",rain,", which is not found in ",train,".
        for (std::size_t i = 0; i < filter.values.size(); ++i) {
            if (tags) {
                clause.sql += std::string(i == 0 ? "" : " OR ") +
                              "instr(a.tags_key, ',' || lower(trim(?)) || ',') > 0";
            } else {
                clause.sql += (i == 0 ? target + " IN (?" : ", ?");
            }
            clause.values.push_back(filter.values[i]);
        }
        if (!tags) {
            clause.sql += ")";
        }
        break;
    case ColumnFilter::Kind::Range:
        // Built in place: moving a temporary value in makes GCC warn about its text alternative.
        if (filter.min) {
            clause.sql = target + " >= ?";
            clause.values.emplace_back(std::in_place_type<double>, *filter.min);
        }
        // With both bounds, 2 and 5 give "target >= ? AND target <= ?" bound to 2, then 5; both
        // ends are included. parse_one sets Range only together with a bound, so its filters never
        // leave this text empty.
        if (filter.max) {
            clause.sql += (clause.sql.empty() ? "" : " AND ") + target + " <= ?";
            clause.values.emplace_back(std::in_place_type<double>, *filter.max);
        }
        break;
    }
    return clause;
}

} // namespace quillarby::sidecar
