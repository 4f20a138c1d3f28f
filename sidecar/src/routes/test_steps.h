#pragma once
// Test aid of the stepped jobs (tool copies, imports, UCS classification): a POST of
// {"count": n} to the job kind's steps path lets its jobs take n more steps.

#include "http/router.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace quillarby::sidecar {

/// Adds POST `path`, which hands the granted count (0 to 1,000,000,000) to `grant` and answers
/// {"granted": n}; any other count is a validation error.
void add_step_grant_route(Router& router, std::string_view path,
                          std::function<void(std::uint64_t)> grant);

} // namespace quillarby::sidecar
