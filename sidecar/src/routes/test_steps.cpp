/*
 * Adds a POST route that checks the count in its body, passes it to a callback and echoes it,
 * keeping no tally of its own.
 */
#include "routes/test_steps.h"

#include "http/response.h"
#include "http/validation.h"

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// The largest number of steps one test call grants.
constexpr std::int64_t kMaxGrantedSteps = 1'000'000'000;

} // namespace

void add_step_grant_route(Router& router, std::string_view path,
                          std::function<void(std::uint64_t)> grant) {
    router.add(http::verb::post, path, [grant = std::move(grant)](const Request& request) {
        const json body = request.json();
        require_object(body);
        const auto count = required_member(body, "count", JsonKind::Integer).get<std::int64_t>();
        // Tested while still signed, because -1 cast to unsigned would become an enormous grant.
        // Zero is allowed and reaches the callback too.
        if (count < 0 || count > kMaxGrantedSteps) {
            throw ValidationError("Input should be from 0 to 1000000000", {"body", "count"},
                                  "less_than_equal");
        }
        grant(static_cast<std::uint64_t>(count));
        return json_response({{"granted", count}});
    });
}

} // namespace quillarby::sidecar
