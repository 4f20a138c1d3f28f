#pragma once
// The UCS 8.2.1 category table: one row per subcategory, in the standard's order.

#include <string>
#include <vector>

namespace quillarby::sidecar {

struct UcsRow {
    std::string category;
    std::string subcategory;
    std::string catid;
    std::string cat_short;
    std::string explanation;
    std::vector<std::string> synonyms;
};

inline constexpr const char* kUcsVersion = "8.2.1";

/// The rows of a table in the published CSV layout (a header line, then Category, SubCategory,
/// CatID, CatShort, Explanations and comma-separated synonyms); rows with fewer fields are left
/// out.
std::vector<UcsRow> parse_ucs_table(std::string_view csv);

/// The built-in table, read once.
const std::vector<UcsRow>& ucs_table();

} // namespace quillarby::sidecar
