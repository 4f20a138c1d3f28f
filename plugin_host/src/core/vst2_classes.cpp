/*
 * Asks an opened VST2 effect about itself through its dispatcher and turns the answers into JSON
 * class records. The plain listing takes its id from the effect record; the shell listing takes
 * ids from successive dispatcher results until one is 0. The caller supplies the vendor text in
 * both cases. Names pass through zero-filled 256-byte buffers and are cut at the first zero byte.
 */
#include "vst2_classes.h"

#include "failure.h"
#include "result_text.h"

#include <cstring>
#include <set>

namespace quillarby::plugin_host {
namespace {

std::intptr_t dispatch_classes(vst2::AEffect& effect, std::int32_t opcode, void* ptr) {
    return effect.dispatcher(&effect, opcode, 0, 0, ptr, 0.0f);
}

std::string vst2_class_record(std::uint32_t class_id, const std::string& name,
                              const std::string& vendor, const char* category) {
    return class_record_json(std::to_string(class_id), name, vendor, category, "");
}

} // namespace

std::string text_from_plugin_buffer(const char (&buffer)[vst2::string_buffer_bytes]) {
    // The search leaves out the last byte, so a buffer without a zero in its first 255 bytes
    // yields 255 characters.
    const void* end = std::memchr(buffer, '\0', vst2::string_buffer_bytes - 1);
    const std::size_t length =
        end == nullptr ? vst2::string_buffer_bytes - 1 : static_cast<const char*>(end) - buffer;
    return std::string(buffer, length);
}

std::string vst2_query_string(vst2::AEffect& effect, std::int32_t opcode) {
    char buffer[vst2::string_buffer_bytes] = {};
    dispatch_classes(effect, opcode, buffer);
    buffer[vst2::string_buffer_bytes - 1] = '\0';
    return text_from_plugin_buffer(buffer);
}

std::uint32_t parse_vst2_class_id(const std::string& text) {
    std::size_t converted = 0;
    // The conversion wraps negative input: "-1" becomes 18446744073709551615 and fails the range
    // test. "12x" converts 2 of 3 characters and fails the length test.
    const unsigned long long value = std::stoull(text, &converted, 10);
    require_or_fail(converted == text.size() && value <= 0xFFFFFFFFull, "invalid_class_id");
    return static_cast<std::uint32_t>(value);
}

std::string vst2_plain_class_record(vst2::AEffect& effect, const std::string& vendor) {
    std::string name = vst2_query_string(effect, vst2::effGetEffectName);
    if (name.empty()) {
        name = vst2_query_string(effect, vst2::effGetProductString);
    }
    const bool synth = (effect.flags & vst2::effFlagsIsSynth) != 0;
    return vst2_class_record(static_cast<std::uint32_t>(effect.uniqueID), name, vendor,
                             synth ? "Instrument|Synth" : "Fx");
}

std::string vst2_shell_classes(vst2::AEffect& effect, const std::string& vendor) {
    ClassesArrayText classes;
    std::set<std::uint32_t> ids_seen;
    for (std::uint32_t listed = 0;; ++listed) {
        char name[vst2::string_buffer_bytes] = {};
        const auto id =
            static_cast<std::uint32_t>(dispatch_classes(effect, vst2::effShellGetNextPlugin, name));
        if (id == 0) {
            break;
        }
        // A repeated id fails, which also stops a shell that cycles through its ids without
        // returning 0.
        require_or_fail(ids_seen.insert(id).second, "duplicate_class_id");
        name[vst2::string_buffer_bytes - 1] = '\0';
        classes.add(vst2_class_record(id, text_from_plugin_buffer(name), vendor, "Fx"));
        // The count starts at 0, so the 19999th class passes with 19998 and the 20000th fails.
        require_or_fail(listed < max_vst2_shell_classes, "invalid_class_count");
    }
    return classes.text();
}

} // namespace quillarby::plugin_host
