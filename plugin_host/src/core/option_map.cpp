/*
 * Turns the command-line tokens into a map that the rest of the run queries by key. Keys are not
 * checked against a list, so unknown ones are stored too.
 */
#include "option_map.h"

namespace quillarby::plugin_host {

std::optional<OptionMap> parse_command_line(const std::vector<std::u16string>& tokens) {
    OptionMap options;
    std::size_t index = 0;
    while (index < tokens.size()) {
        const std::u16string& key = tokens[index];
        if (key == u"--no-state") {
            options.insert_or_assign(key, std::u16string(u"1"));
            index += 1;
            continue;
        }
        if (index + 1 >= tokens.size()) {
            return std::nullopt;
        }
        // The next token is the value even if it looks like a key. A repeated key keeps its last
        // value.
        options.insert_or_assign(key, tokens[index + 1]);
        index += 2;
    }
    return options;
}

bool has_option(const OptionMap& options, std::u16string_view key) {
    return options.find(std::u16string(key)) != options.end();
}

std::u16string option_value(const OptionMap& options, std::u16string_view key) {
    const auto found = options.find(std::u16string(key));
    // An absent key and a stored empty value look alike here; has_option tells them apart.
    return found == options.end() ? std::u16string() : found->second;
}

} // namespace quillarby::plugin_host
