#pragma once

#include "clap_abi.h"
#include "format_runs.h"
#include "host_services.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <thread>

namespace quillarby::plugin_host {

struct ClapTimer {
    std::uint32_t period_ms = 10;
    std::int64_t due_ns = 0;
};

// The host_data of the CLAP host record: one per capture, alive until the capture's teardown
// ends (and never freed when the run fails, since the plug-in may still hold the host).
struct ClapHostState {
    explicit ClapHostState(MonotonicClock& monotonic_clock) : clock(&monotonic_clock) {}

    std::thread::id main_thread = std::this_thread::get_id();
    std::atomic<bool> callback_requested{false};
    std::atomic<bool> closed{false};
    // 0: nothing pending; else width in the high 32 bits, height in the low 32 bits.
    std::atomic<std::uint64_t> pending_size{0};
    // Main thread only.
    std::map<clap::clap_id, ClapTimer> timers;
    clap::clap_id next_timer_id = 1;
    MonotonicClock* clock;
};

inline constexpr std::size_t max_live_clap_timers = 1024;
inline constexpr std::uint32_t min_clap_timer_period_ms = 10;

// The host record for one capture, with the host's identity and callbacks.
clap::Host make_clap_host(ClapHostState& state);

// "clap.thread-check", "clap.timer-support" and "clap.gui"; null for any other id.
const void* clap_get_extension(const clap::Host* host, const char* extension_id);

bool clap_request_resize(const clap::Host* host, std::uint32_t width, std::uint32_t height);
bool clap_register_timer(const clap::Host* host, std::uint32_t period_ms, clap::clap_id* timer_id);
bool clap_unregister_timer(const clap::Host* host, clap::clap_id timer_id);

// The capture loop's per-pass service for a CLAP editor: close check, main-thread callback,
// pending resize, due timers.
void clap_editor_tick(ClapHostState& state, const clap::Plugin& plugin, WindowHandle window,
                      LoaderPlatform& platform);

} // namespace quillarby::plugin_host
