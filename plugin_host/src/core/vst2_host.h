#pragma once

#include "format_runs.h"
#include "vst2_abi.h"

#include <atomic>
#include <cstdint>

namespace quillarby::plugin_host {

// The two process-wide values the VST2 loader, the host callback and the tick share.
struct Vst2HostState {
    // 0 until a capture's --class-id has been parsed; written once, before the plug-in's entry
    // point runs, and only read afterwards.
    std::uint32_t current_class_id = 0;
    // 0: nothing pending; else the editor width in the high 32 bits, the height in the low 32.
    // Plug-in threads may set it, so it is set and taken by exchange.
    std::atomic<std::uint64_t> pending_size{0};
};

Vst2HostState& vst2_host_state();

// Width in the high half, height in the low half, each as its 32 bits.
std::uint64_t pack_vst2_size(std::int32_t width, std::int32_t height);

// The callback handed to the plug-in's entry point. It never looks at the effect argument, so it
// answers before the effect record exists, and it is safe on any thread.
std::intptr_t vst2_host_callback(vst2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                 std::intptr_t value, void* ptr, float opt);

// The capture loop's per-pass service for a VST2 editor: the editor's idle call, then the
// pending size, if any, applied to the capture window (Failure "invalid_dimensions" when a side
// lies outside 24..8192).
void vst2_editor_tick(vst2::AEffect& effect, WindowHandle window, LoaderPlatform& platform);

} // namespace quillarby::plugin_host
