/*
 * Recognises the sidecar's announcement among its output lines and extracts the endpoint. The line
 * is trimmed, checked for the marker and split at white space; both a valid port and a token are
 * required.
 */
#include "sidecar/ready_line.h"

#include "utf8_text.h"

#include <string>

namespace quillarby::desktop::sidecar {
namespace {

constexpr std::string_view ready_marker = "VX_SIDECAR_READY";
constexpr std::string_view port_prefix = "port=";
constexpr std::string_view token_prefix = "token=";

/// An unsigned 16-bit decimal number: an optional "+", then one or more digits.
std::optional<std::uint16_t> parse_port(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after every digit, so a long number can't overflow the 32-bit value: "65536" is
        // refused at its last digit.
        if (value > 65535) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<SidecarEndpoint> parse_ready_line(std::string_view line) {
    const std::string_view trimmed = trim_white_space(line);
    if (!trimmed.starts_with(ready_marker)) {
        return std::nullopt;
    }
    const std::vector<std::string_view> fields = split_white_space(trimmed);
    std::optional<std::uint16_t> port;
    std::optional<std::string_view> token;
    // Starts after the marker and ignores unknown fields. The last of repeated fields counts, so
    // "port=80 port=x" leaves no port.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        if (field.starts_with(port_prefix)) {
            port = parse_port(field.substr(port_prefix.size()));
        } else if (field.starts_with(token_prefix)) {
            token = field.substr(token_prefix.size());
        }
    }
    if (!port || !token) {
        return std::nullopt;
    }
    // The token is copied because the view points into the caller's line.
    return SidecarEndpoint{*port, std::string(*token)};
}

} // namespace quillarby::desktop::sidecar
