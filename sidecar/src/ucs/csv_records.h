#pragma once
// A reader for comma-separated text (RFC 4180: quoted fields may hold commas, quotes and line
// breaks).

#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

/// The records of the text, each a list of fields. Line ends may be "\r\n" or "\n"; a final line
/// end adds no empty record.
std::vector<std::vector<std::string>> csv_records(std::string_view text);

} // namespace quillarby::sidecar
