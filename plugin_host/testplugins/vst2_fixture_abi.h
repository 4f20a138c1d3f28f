#pragma once

// The VST2 test plug-in's own statement of the binary interface, written apart from the host's
// declarations: the effect record, the editor rectangle, the flags and the opcode numbers. A
// record layout or number that the host gets wrong therefore meets a plug-in that disagrees;
// fixture_abi_agreement_test.cpp sets the two statements side by side. Includes no Windows
// header, so that the comparison also compiles in the native build.

#include <cstddef>
#include <cstdint>

namespace quillarby::testplugins::vst2_abi {

struct Effect;

// Dispatcher and host callback: (effect, opcode, index, value, ptr, opt) -> pointer-sized int.
using Dispatcher = std::intptr_t (*)(Effect*, std::int32_t, std::int32_t, std::intptr_t, void*,
                                     float);
using HostCallback = Dispatcher;
using ProcessFloat = void (*)(Effect*, float**, float**, std::int32_t);
using ProcessDouble = void (*)(Effect*, double**, double**, std::int32_t);
using ParameterSetter = void (*)(Effect*, std::int32_t, float);
using ParameterGetter = float (*)(Effect*, std::int32_t);

// The record "VSTPluginMain" returns, field by field in memory order.
struct Effect {
    std::int32_t magic;    // 'VstP'
    Dispatcher dispatcher; // after 4 bytes of padding on 64-bit
    ProcessFloat process_accumulating;
    ParameterSetter set_parameter;
    ParameterGetter get_parameter;
    std::int32_t program_count;
    std::int32_t parameter_count;
    std::int32_t input_count;
    std::int32_t output_count;
    std::int32_t flags;
    std::intptr_t host_reserved;
    std::intptr_t plugin_reserved;
    std::int32_t initial_delay;
    std::int32_t real_qualities;
    std::int32_t off_qualities;
    float io_ratio;
    void* plugin_object;
    void* user_data;
    std::int32_t unique_id;
    std::int32_t plugin_version;
    ProcessFloat process_replacing;
    ProcessDouble process_double_replacing;
    char padding[56];
};

// The editor rectangle: four 16-bit sides, top, left, bottom, right.
struct EditorRect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

// The 64-bit layout as published, stated here on its own.
static_assert(sizeof(void*) != 8 || offsetof(Effect, dispatcher) == 8);
static_assert(sizeof(void*) != 8 || offsetof(Effect, flags) == 56);
static_assert(sizeof(void*) != 8 || offsetof(Effect, unique_id) == 112);
static_assert(sizeof(void*) != 8 || sizeof(Effect) == 192);
static_assert(sizeof(EditorRect) == 8);

inline constexpr std::int32_t effect_magic = ('V' << 24) | ('s' << 16) | ('t' << 8) | 'P';

inline constexpr std::int32_t flag_has_editor = 1 << 0;
inline constexpr std::int32_t flag_is_synth = 1 << 8;

inline constexpr std::intptr_t category_shell = 10;

// Opcodes the host sends to the effect's dispatcher.
enum EffectOpcode : std::int32_t {
    op_open = 0,
    op_close = 1,
    op_set_sample_rate = 10,
    op_set_block_size = 11,
    op_mains_changed = 12,
    op_editor_get_rect = 13,
    op_editor_open = 14,
    op_editor_close = 15,
    op_editor_idle = 19,
    op_get_category = 35,
    op_get_effect_name = 45,
    op_get_vendor_string = 47,
    op_get_product_string = 48,
    op_shell_next_class = 70,
};

// Opcodes the effect sends to the host callback.
enum HostOpcode : std::int32_t {
    host_version = 1,
    host_current_id = 2,
    host_size_window = 15,
    host_sample_rate = 16,
    host_block_size = 17,
    host_process_level = 23,
    host_vendor_string = 32,
    host_product_string = 33,
    host_vendor_version = 34,
    host_can_do = 37,
    host_language = 38,
};

// The text buffers of the name and vendor queries.
inline constexpr std::size_t name_buffer_bytes = 256;

} // namespace quillarby::testplugins::vst2_abi
