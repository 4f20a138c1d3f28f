#pragma once
// Numbers from the operating system's cryptographic random source.

#include <cstdint>
#include <functional>

namespace quillarby::desktop {

/// Makes one nonce per call. Must be safe to call from several threads at once.
using NonceSource = std::function<std::uint64_t()>;

/// 8 bytes from the operating system's cryptographic random source, read as one number. Each
/// call asks the system afresh; nothing is kept between calls.
std::uint64_t os_random_u64();

} // namespace quillarby::desktop
