#pragma once
// The one result type of the desktop program: a value, or the text of what failed. Success
// without a value is `Result<>`.

#include <string>
#include <tl/expected.hpp>
#include <utility>

namespace quillarby::desktop {

template <typename T = void> using Result = tl::expected<T, std::string>;

/// The failure of any `Result`: `return failure("Unable to …");`.
inline tl::unexpected<std::string> failure(std::string text) {
    return tl::unexpected<std::string>(std::move(text));
}

} // namespace quillarby::desktop
