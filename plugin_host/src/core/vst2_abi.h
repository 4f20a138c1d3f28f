#pragma once

// Our declarations of the part of the VST2 C interface that the host uses, written from the
// published interface facts: the effect record a module's entry point returns, the editor
// rectangle, and the opcode numbers of the two dispatch functions. Default calling convention
// (the only one on x64 Windows).

#include <cstddef>
#include <cstdint>

namespace quillarby::plugin_host::vst2 {

struct AEffect;

// The host's callback and the effect's dispatcher share one signature: effect, opcode, index,
// pointer-sized value, pointer, float.
using DispatchProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                       std::intptr_t value, void* ptr, float opt);
using HostCallback = DispatchProc;
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                             std::int32_t sample_frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                   std::int32_t sample_frames);
using SetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, std::int32_t index);

// The module's "VSTPluginMain" (or "main") export.
using EntryProc = AEffect* (*)(HostCallback host);

// The effect record. The host reads only magic, dispatcher, flags and uniqueID.
struct AEffect {
    std::int32_t magic;
    DispatchProc dispatcher;
    ProcessProc process;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t reserved1;
    std::intptr_t reserved2;
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    std::int32_t uniqueID;
    std::int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// The editor rectangle the effect hands out by pointer.
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

// The layout of the 64-bit interface, for the fields the host reads.
static_assert(sizeof(void*) != 8 || offsetof(AEffect, magic) == 0);
static_assert(sizeof(void*) != 8 || offsetof(AEffect, dispatcher) == 8);
static_assert(sizeof(void*) != 8 || offsetof(AEffect, flags) == 56);
static_assert(sizeof(void*) != 8 || offsetof(AEffect, uniqueID) == 112);
static_assert(sizeof(void*) != 8 || sizeof(AEffect) == 192);
static_assert(sizeof(ERect) == 8 && offsetof(ERect, left) == 2 && offsetof(ERect, right) == 6);

// 'VstP'
inline constexpr std::int32_t kEffectMagic = 0x56737450;

inline constexpr std::int32_t effFlagsHasEditor = 1;
inline constexpr std::int32_t effFlagsIsSynth = 256;

inline constexpr std::intptr_t kPlugCategShell = 10;

// Effect dispatcher opcodes.
inline constexpr std::int32_t effOpen = 0;
inline constexpr std::int32_t effClose = 1;
inline constexpr std::int32_t effSetSampleRate = 10;
inline constexpr std::int32_t effSetBlockSize = 11;
inline constexpr std::int32_t effMainsChanged = 12;
inline constexpr std::int32_t effEditGetRect = 13;
inline constexpr std::int32_t effEditOpen = 14;
inline constexpr std::int32_t effEditClose = 15;
inline constexpr std::int32_t effEditIdle = 19;
inline constexpr std::int32_t effGetPlugCategory = 35;
inline constexpr std::int32_t effGetEffectName = 45;
inline constexpr std::int32_t effGetVendorString = 47;
inline constexpr std::int32_t effGetProductString = 48;
inline constexpr std::int32_t effShellGetNextPlugin = 70;

// Host callback opcodes.
inline constexpr std::int32_t audioMasterVersion = 1;
inline constexpr std::int32_t audioMasterCurrentId = 2;
inline constexpr std::int32_t audioMasterSizeWindow = 15;
inline constexpr std::int32_t audioMasterGetSampleRate = 16;
inline constexpr std::int32_t audioMasterGetBlockSize = 17;
inline constexpr std::int32_t audioMasterGetCurrentProcessLevel = 23;
inline constexpr std::int32_t audioMasterGetVendorString = 32;
inline constexpr std::int32_t audioMasterGetProductString = 33;
inline constexpr std::int32_t audioMasterGetVendorVersion = 34;
inline constexpr std::int32_t audioMasterCanDo = 37;
inline constexpr std::int32_t audioMasterGetLanguage = 38;

// Text buffers of the string queries.
inline constexpr std::size_t string_buffer_bytes = 256;
// What the host copies its own names into.
inline constexpr std::size_t host_string_bytes = 64;

} // namespace quillarby::plugin_host::vst2
