#pragma once
// JSON read more strictly than `parse_json_document`: also no object with a key twice.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace quillarby::desktop::updater {

/// The document's value, or nothing when `parse_json_document` refuses it or an object repeats
/// a key.
std::optional<nlohmann::json> parse_json_without_duplicate_keys(std::string_view text);

} // namespace quillarby::desktop::updater
