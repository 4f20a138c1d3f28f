#pragma once
// The published UCS 8.2.1 category table as CSV text, built into the program from the
// repository's copy of the table (data/ucs).

#include <string_view>

namespace quillarby::sidecar {

/// The bytes of the table's CSV file, exactly as published.
std::string_view ucs_table_csv();

} // namespace quillarby::sidecar
