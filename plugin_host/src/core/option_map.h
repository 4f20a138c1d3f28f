#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::plugin_host {

// The command line's options: UTF-16 key to UTF-16 value, keys compared code unit by code unit.
using OptionMap = std::map<std::u16string, std::u16string>;

// Parses the tokens after the program name into key and value pairs. Returns nothing when the
// run must be refused: a key is the last token and has no value.
std::optional<OptionMap> parse_command_line(const std::vector<std::u16string>& tokens);

bool has_option(const OptionMap& options, std::u16string_view key);

// The stored value, or the empty string when the key is absent.
std::u16string option_value(const OptionMap& options, std::u16string_view key);

} // namespace quillarby::plugin_host
