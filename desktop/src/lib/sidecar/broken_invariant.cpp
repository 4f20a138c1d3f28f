/*
 * Holds one replaceable stop action for the process, guarded by a mutex, and a default that ends
 * it.
 */
#include "sidecar/broken_invariant.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace quillarby::desktop::sidecar {
namespace {

std::mutex stop_mutex;
BrokenInvariantStop installed_stop;

[[noreturn]] void default_stop(std::string_view message) {
    const std::string line = std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Exits without running destructors or atexit handlers, which could touch the broken state.
    std::_Exit(101);
}

} // namespace

BrokenInvariantStop set_broken_invariant_stop(BrokenInvariantStop stop) {
    const std::lock_guard lock(stop_mutex);
    std::swap(installed_stop, stop);
    return stop;
}

void stop_on_broken_invariant(std::string_view message) {
    BrokenInvariantStop stop;
    {
        const std::lock_guard lock(stop_mutex);
        // Copied so the action runs unlocked and may itself install another.
        stop = installed_stop;
    }
    if (stop) {
        stop(message);
    }
    default_stop(message);
}

} // namespace quillarby::desktop::sidecar
