#pragma once
// The wall clock as the stores keep it: seconds since the Unix epoch, with fractions.

#include <chrono>

namespace quillarby::sidecar {

inline double now_seconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace quillarby::sidecar
