/*
 * Plays the host's side of CLAP for one capture. Requests from the plug-in, such as a resize or a
 * main-thread callback, are only noted in the ClapHostState behind host_data, and clap_editor_tick
 * carries them out on the capture loop's next pass. The noted requests are atomics, so they may
 * arrive on other threads; the timer table is a plain map and is kept to one thread by an id
 * check.
 */
#include "clap_host.h"

#include "captured_frame.h"
#include "failure.h"

#include <cstring>
#include <vector>

namespace quillarby::plugin_host {
namespace {

constexpr std::int64_t clap_ns_per_ms = 1'000'000;

ClapHostState* state_of(const clap::Host* host) {
    return host == nullptr ? nullptr : static_cast<ClapHostState*>(host->host_data);
}

// The main thread is the one that constructed the state. A missing state counts as the wrong
// thread, so callers that test this first need no null check of their own.
bool on_main_thread(const ClapHostState* state) {
    return state != nullptr && std::this_thread::get_id() == state->main_thread;
}

const void* host_get_extension(const clap::Host* host, const char* extension_id) {
    return clap_get_extension(host, extension_id);
}

void host_request_nothing(const clap::Host*) {}

// Several requests before the next tick merge into a single on_main_thread call.
void host_request_callback(const clap::Host* host) {
    if (ClapHostState* state = state_of(host)) {
        state->callback_requested.store(true);
    }
}

bool host_is_main_thread(const clap::Host* host) {
    return on_main_thread(state_of(host));
}

// The CLAP run never activates the plug-in or starts processing, so no thread counts as an audio
// thread.
bool host_is_audio_thread(const clap::Host*) {
    return false;
}

void gui_resize_hints_changed(const clap::Host*) {}

bool gui_request_show(const clap::Host*) {
    return true;
}

bool gui_request_hide(const clap::Host*) {
    return false;
}

// The flag is never lowered again: the next tick raises "editor_closed", whether or not the editor
// was destroyed.
void gui_closed(const clap::Host* host, bool) {
    if (ClapHostState* state = state_of(host)) {
        state->closed.store(true);
    }
}

// The extension records are static because the plug-in may keep the pointer. They hold nothing of
// a single capture; the host argument of each call leads to that.
const clap::HostThreadCheck& thread_check_extension() {
    static const clap::HostThreadCheck extension{host_is_main_thread, host_is_audio_thread};
    return extension;
}

const clap::HostTimerSupport& timer_support_extension() {
    static const clap::HostTimerSupport extension{clap_register_timer, clap_unregister_timer};
    return extension;
}

const clap::HostGui& gui_extension() {
    static const clap::HostGui extension{gui_resize_hints_changed, clap_request_resize,
                                         gui_request_show, gui_request_hide, gui_closed};
    return extension;
}

} // namespace

// The record stores the address of the state, so the state must outlive it and any copy of it.
clap::Host make_clap_host(ClapHostState& state) {
    clap::Host host{};
    host.clap_version = clap::Version{1, 2, 6};
    host.host_data = &state;
    host.name = "Quillarby Plugin Host";
    host.vendor = "Quillarby";
    host.url = "";
    host.version = "1.0";
    host.get_extension = host_get_extension;
    host.request_restart = host_request_nothing;
    host.request_process = host_request_nothing;
    host.request_callback = host_request_callback;
    return host;
}

const void* clap_get_extension(const clap::Host*, const char* extension_id) {
    if (extension_id == nullptr) {
        return nullptr;
    }
    if (std::strcmp(extension_id, clap::thread_check_extension_id) == 0) {
        return &thread_check_extension();
    }
    if (std::strcmp(extension_id, clap::timer_support_extension_id) == 0) {
        return &timer_support_extension();
    }
    if (std::strcmp(extension_id, clap::gui_extension_id) == 0) {
        return &gui_extension();
    }
    return nullptr;
}

bool clap_request_resize(const clap::Host* host, std::uint32_t width, std::uint32_t height) {
    ClapHostState* state = state_of(host);
    if (state == nullptr || !within_editor_side_limits(width, height)) {
        return false;
    }
    // Both sides travel in one 64-bit word, so a tick cannot pair the width of one request with
    // the height of another; 800 by 600 is stored as 800 * 2^32 + 600. A later request replaces an
    // earlier one. The side limits keep an accepted size from being 0, the value for nothing
    // pending.
    state->pending_size.exchange((std::uint64_t{width} << 32) | height);
    return true;
}

// The timer table belongs to the main thread: calls from any other thread are refused.
bool clap_register_timer(const clap::Host* host, std::uint32_t period_ms, clap::clap_id* timer_id) {
    ClapHostState* state = state_of(host);
    if (timer_id == nullptr || !on_main_thread(state) ||
        state->timers.size() >= max_live_clap_timers) {
        return false;
    }
    // Ids count up from 1 and are not handed out again after an unregister.
    const clap::clap_id id = state->next_timer_id++;
    *timer_id = id;
    const std::uint32_t period =
        period_ms < min_clap_timer_period_ms ? min_clap_timer_period_ms : period_ms;
    // Widened to 64 bits before multiplying: 5,000 ms is 5,000,000,000 ns, more than 32 bits can
    // hold.
    state->timers[id] =
        ClapTimer{period, state->clock->now_ns() + std::int64_t{period} * clap_ns_per_ms};
    return true;
}

bool clap_unregister_timer(const clap::Host* host, clap::clap_id timer_id) {
    ClapHostState* state = state_of(host);
    if (!on_main_thread(state)) {
        return false;
    }
    return state->timers.erase(timer_id) == 1;
}

void clap_editor_tick(ClapHostState& state, const clap::Plugin& plugin, WindowHandle window,
                      LoaderPlatform& platform) {
    require_or_fail(!state.closed.load(), "editor_closed");
    // The flag is cleared before the call, so a request made from inside on_main_thread stays set
    // for the next pass and is not lost.
    if (state.callback_requested.exchange(false) && plugin.on_main_thread != nullptr) {
        plugin.on_main_thread(&plugin);
    }
    const std::uint64_t size = state.pending_size.exchange(0);
    if (size != 0) {
        platform.set_window_size(window, static_cast<std::int32_t>(size >> 32),
                                 static_cast<std::int32_t>(size & 0xFFFFFFFFu));
    }
    const auto* timer_support =
        plugin.get_extension == nullptr
            ? nullptr
            : static_cast<const clap::PluginTimerSupport*>(
                  plugin.get_extension(&plugin, clap::timer_support_extension_id));

    const std::int64_t now = state.clock->now_ns();
    // Due ids are gathered first because on_timer may register or unregister timers, which would
    // change the map during the walk.
    std::vector<clap::clap_id> due;
    for (auto& [id, timer] : state.timers) {
        if (now >= timer.due_ns) {
            due.push_back(id);
            // Counted from now, so missed periods are skipped: a 10 ms timer due at 100 ms and
            // seen at 135 ms fires once and is next due at 145 ms.
            timer.due_ns = now + std::int64_t{timer.period_ms} * clap_ns_per_ms;
        }
    }
    if (timer_support == nullptr || timer_support->on_timer == nullptr) {
        return;
    }
    for (const clap::clap_id id : due) {
        // A callback earlier in this pass may have unregistered this timer.
        if (state.timers.count(id) != 0) {
            timer_support->on_timer(&plugin, id);
        }
    }
}

} // namespace quillarby::plugin_host
