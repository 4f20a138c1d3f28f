/*
 * Turns CSV text into table rows: a leading byte order mark and the header record are dropped, and
 * the sixth field of each record kept is cut into a list of synonyms. The built-in table goes
 * through the same parser on first use and is then shared by reference.
 */
#include "ucs/ucs_table.h"

#include "ucs/csv_records.h"
#include "ucs/ucs_table_text.h"

namespace quillarby::sidecar {

namespace {

constexpr std::size_t kColumns = 6;

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> split_synonyms(std::string_view text) {
    std::vector<std::string> synonyms;
    std::size_t start = 0;
    // The bound is inclusive because a trailing comma leaves start equal to the size, where substr
    // still gives an empty piece: "door, ,gate," yields "door" and "gate".
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const auto end = comma == std::string_view::npos ? text.size() : comma;
        if (auto word = trimmed(text.substr(start, end - start)); !word.empty()) {
            synonyms.push_back(std::move(word));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return synonyms;
}

} // namespace

std::vector<UcsRow> parse_ucs_table(std::string_view csv) {
    if (csv.starts_with("\xEF\xBB\xBF")) {
        csv.remove_prefix(3);
    }
    auto records = csv_records(csv);
    std::vector<UcsRow> rows;
    for (std::size_t i = 1; i < records.size(); ++i) {
        auto& fields = records[i];
        if (fields.size() < kColumns) {
            continue;
        }
        rows.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                        std::move(fields[3]), std::move(fields[4]), split_synonyms(fields[5])});
    }
    return rows;
}

const std::vector<UcsRow>& ucs_table() {
    // Built on the first call, even when several threads make it at once; later calls return the
    // same rows.
    static const std::vector<UcsRow> table = parse_ucs_table(ucs_table_csv());
    return table;
}

} // namespace quillarby::sidecar
