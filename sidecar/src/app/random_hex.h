#pragma once
// Short random texts that tell apart what one start of the stand-in names (job ids and the like),
// from the system's random source. Not secrets: tokens have their own generator.

#include <string>

namespace quillarby::sidecar {

/// Eight random lower-case hexadecimal digits.
std::string random_hex8();

} // namespace quillarby::sidecar
