#pragma once
// The SHA-256 digest of the sidecar executable shipped with this build, set at build time.

#include <string_view>

namespace quillarby::desktop::sidecar {

/// 64 hexadecimal digits, or empty when the build was given none.
std::string_view built_in_sidecar_digest();

} // namespace quillarby::desktop::sidecar
