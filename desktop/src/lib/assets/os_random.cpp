#include "os_random.h"

#include <random>

namespace quillarby::desktop {

std::uint64_t os_random_u64() {
    // The standard library's tokens for the system source: the kernel's entropy call on Linux,
    // the C runtime's system generator on Windows (never the processor's own instruction).
#if defined(_WIN32)
    std::random_device device("rand_s");
#else
    std::random_device device("getentropy");
#endif
    static_assert(sizeof(std::random_device::result_type) == 4);
    const std::uint64_t high = device();
    const std::uint64_t low = device();
    return high << 32 | low;
}

} // namespace quillarby::desktop
