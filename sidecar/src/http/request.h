#pragma once
// What a route handler sees of a request: the raw message, its path parameters and its query.

#include "http/target.h"
#include "http/types.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

/// Path parameters by name, decoded ("{id}" in "/plugins/{id}").
using PathParams = std::map<std::string, std::string, std::less<>>;

class Request {
public:
    Request(const HttpRequest& raw, Target target, PathParams params)
        : raw_(raw), target_(std::move(target)), params_(std::move(params)) {}

    const HttpRequest& raw() const { return raw_; }
    http::verb method() const { return raw_.method(); }
    /// The path as sent, without the query.
    const std::string& path() const { return target_.path; }
    const std::string& body() const { return raw_.body(); }
    std::string_view header(http::field field) const;

    /// A parameter of the route pattern; throws std::out_of_range when the pattern has none.
    const std::string& param(std::string_view name) const;
    /// A parameter read as a decimal integer; otherwise ValidationError at ["path", name].
    std::int64_t param_int(std::string_view name) const;

    /// The first value of a query parameter.
    std::optional<std::string> query(std::string_view name) const;
    /// Every value of a repeated query parameter, in order.
    std::vector<std::string> query_all(std::string_view name) const;
    const QueryParams& query_params() const { return target_.query; }

    /// The body parsed as JSON; an empty or malformed body throws ValidationError.
    nlohmann::json json() const;

private:
    const HttpRequest& raw_;
    Target target_;
    PathParams params_;
};

} // namespace quillarby::sidecar
