/*
 * Gives handlers typed access to a request's headers, path parameters, query and body. Header
 * lookups and the body read from the raw message, which Request only refers to, so it must outlive
 * the Request; parameters and query are its own.
 */
#include "http/request.h"

#include "http/validation.h"

#include <charconv>
#include <stdexcept>

namespace quillarby::sidecar {

std::string_view Request::header(http::field field) const {
    // An absent field reads as empty text.
    const auto value = raw_[field];
    return {value.data(), value.size()};
}

const std::string& Request::param(std::string_view name) const {
    const auto it = params_.find(name);
    if (it == params_.end()) {
        throw std::out_of_range("route has no parameter " + std::string(name));
    }
    return it->second;
}

std::int64_t Request::param_int(std::string_view name) const {
    const std::string& text = param(name);
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be used up: "-3" passes, while "12a", "+5" and a number beyond 64 bits
    // are refused.
    if (text.empty() || ec != std::errc() || ptr != end) {
        throw ValidationError("Input should be a valid integer", {"path", name}, "int_parsing");
    }
    return value;
}

std::optional<std::string> Request::query(std::string_view name) const {
    // For a=1 and a=2 in that order this gives "1", and query_all() gives both.
    for (const auto& [key, value] : target_.query) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Request::query_all(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : target_.query) {
        if (key == name) {
            values.push_back(value);
        }
    }
    return values;
}

nlohmann::json Request::json() const {
    return parse_json_body(raw_.body());
}

} // namespace quillarby::sidecar
