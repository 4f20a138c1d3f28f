/*
 * Answers the questions a VST2 plug-in puts to its host and carries its resize requests to the
 * capture window. A request is range-tested in the callback and packed into one atomic 64-bit
 * value, which the next tick takes and applies. A newer request replaces one not yet taken.
 */
#include "vst2_host.h"

#include "captured_frame.h"
#include "failure.h"

#include <cstring>
#include <string_view>

namespace quillarby::plugin_host {
namespace {

constexpr std::intptr_t host_version = 2400;
constexpr std::intptr_t host_sample_rate = 48000;
constexpr std::intptr_t host_block_size = 64;
constexpr std::intptr_t process_level_user = 1;
constexpr std::intptr_t language_english = 1;

// Copies the name into the plug-in's buffer, cut to fit with its terminating zero.
std::intptr_t copy_host_string(void* ptr, std::string_view text) {
    if (ptr != nullptr) {
        const std::size_t length =
            text.size() < vst2::host_string_bytes ? text.size() : vst2::host_string_bytes - 1;
        auto* out = static_cast<char*>(ptr);
        std::memcpy(out, text.data(), length);
        out[length] = '\0';
    }
    return 1;
}

std::intptr_t can_do(const void* ptr) {
    if (ptr == nullptr) {
        return 0;
    }
    const auto* text = static_cast<const char*>(ptr);
    for (const char* known : {"sizeWindow", "shellCategory", "shellCategoryCurID"}) {
        if (std::strcmp(text, known) == 0) {
            return 1;
        }
    }
    return 0;
}

std::intptr_t request_size(std::int32_t width, std::intptr_t height) {
    if (!within_editor_side_limits(width, height)) {
        return 0;
    }
    // Both sides have passed the limits, so the packed value can't be 0, which stands for "nothing
    // pending". The height is narrowed to 32 bits only after that test.
    vst2_host_state().pending_size.exchange(
        pack_vst2_size(width, static_cast<std::int32_t>(height)));
    return 1;
}

} // namespace

Vst2HostState& vst2_host_state() {
    // Built on the first call, which C++ makes thread-safe, and shared by every later caller.
    static Vst2HostState state;
    return state;
}

std::uint64_t pack_vst2_size(std::int32_t width, std::int32_t height) {
    // Each side becomes unsigned before it is widened, so a negative height can't spread its sign
    // bits into the width's half. 800 by 600 gives 0x0000032000000258.
    return (std::uint64_t{static_cast<std::uint32_t>(width)} << 32) |
           static_cast<std::uint32_t>(height);
}

std::intptr_t vst2_host_callback(vst2::AEffect*, std::int32_t opcode, std::int32_t index,
                                 std::intptr_t value, void* ptr, float) {
    switch (opcode) {
    case vst2::audioMasterVersion:
        return host_version;
    case vst2::audioMasterCurrentId:
        // The signed cast makes ids above 0x7FFFFFFF come back negative: 0xFFFFFFFF is returned as
        // -1, with the same low 32 bits.
        return static_cast<std::int32_t>(vst2_host_state().current_class_id);
    case vst2::audioMasterSizeWindow:
        return request_size(index, value);
    case vst2::audioMasterGetSampleRate:
        return host_sample_rate;
    case vst2::audioMasterGetBlockSize:
        return host_block_size;
    case vst2::audioMasterGetCurrentProcessLevel:
        return process_level_user;
    case vst2::audioMasterGetVendorString:
        return copy_host_string(ptr, "Quillarby");
    case vst2::audioMasterGetProductString:
        return copy_host_string(ptr, "Quillarby Plugin Host");
    case vst2::audioMasterGetVendorVersion:
        return 1;
    case vst2::audioMasterCanDo:
        return can_do(ptr);
    case vst2::audioMasterGetLanguage:
        return language_english;
    default:
        return 0;
    }
}

void vst2_editor_tick(vst2::AEffect& effect, WindowHandle window, LoaderPlatform& platform) {
    effect.dispatcher(&effect, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
    // Reading and clearing are one step, so a request stored right after it stays for the next
    // tick.
    const std::uint64_t size = vst2_host_state().pending_size.exchange(0);
    if (size == 0) {
        return;
    }
    const std::uint32_t width = static_cast<std::uint32_t>(size >> 32);
    const std::uint32_t height = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
    // The value may also come from the editor's own rectangle, which is stored without a range
    // test. A side of -1 arrives here as 4294967295 and fails.
    require_or_fail(within_editor_side_limits(width, height), "invalid_dimensions");
    platform.set_window_size(window, static_cast<std::int32_t>(width),
                             static_cast<std::int32_t>(height));
}

} // namespace quillarby::plugin_host
