/*
 * Takes a loaded VST2 module from its entry point to a classes text, either listing its classes or
 * capturing one editor. Both paths find the entry, create the effect, check its record, open it
 * and read its category and vendor. A listing then builds the records and closes the effect; a
 * capture checks the id, builds the record and hands over to the editor code, which closes the
 * effect itself. The stage recorder is told of each stage before its work starts.
 */
#include "vst2_run.h"

#include "failure.h"
#include "result_text.h"
#include "vst2_abi.h"
#include "vst2_classes.h"
#include "vst2_host.h"

namespace quillarby::plugin_host {
namespace {

// The rate and block size match what the host callback answers, so a plug-in gets the same values
// whichever way it learns them.
constexpr float capture_sample_rate = 48000.0f;
constexpr std::intptr_t capture_block_size = 64;
constexpr std::uint32_t default_editor_width = 800;
constexpr std::uint32_t default_editor_height = 600;

std::intptr_t dispatch(vst2::AEffect& effect, std::int32_t opcode, std::intptr_t value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
    return effect.dispatcher(&effect, opcode, 0, value, ptr, opt);
}

vst2::EntryProc find_entry(LoaderPlatform& platform, ModuleHandle module) {
    void* entry = platform.find_export(module, "VSTPluginMain");
    if (entry == nullptr) {
        // The second export name is tried only when the first is absent.
        entry = platform.find_export(module, "main");
    }
    require_or_fail(entry != nullptr, "not_vst2");
    return reinterpret_cast<vst2::EntryProc>(entry);
}

// The editor rectangle the plug-in hands back, or null.
const vst2::ERect* editor_rect(vst2::AEffect& effect) {
    vst2::ERect* rect = nullptr;
    dispatch(effect, vst2::effEditGetRect, 0, &rect);
    return rect;
}

std::int32_t rect_width(const vst2::ERect& rect) {
    // The 16-bit sides are promoted to int before the subtraction, so even 32767 - (-32768) =
    // 65535 fits.
    return rect.right - rect.left;
}

std::int32_t rect_height(const vst2::ERect& rect) {
    return rect.bottom - rect.top;
}

// The classes array text of the opened effect as one plain class.
std::string plain_class_text(vst2::AEffect& effect, const std::string& vendor) {
    ClassesArrayText classes;
    classes.add(vst2_plain_class_record(effect, vendor));
    return classes.text();
}

// Opens the effect's editor in the capture window, runs the capture loop and tears everything
// down again.
void capture_vst2_editor(LoaderPlatform& platform, vst2::AEffect& effect,
                         const CaptureCallback& capture_callback,
                         const StageRecorder& stage_recorder) {
    require_or_fail((effect.flags & vst2::effFlagsHasEditor) != 0, "no_editor");
    // The rate and block size are set before effMainsChanged with 1 switches the effect on, so it
    // starts with both known.
    dispatch(effect, vst2::effSetSampleRate, 0, nullptr, capture_sample_rate);
    dispatch(effect, vst2::effSetBlockSize, capture_block_size);
    dispatch(effect, vst2::effMainsChanged, 1);

    stage_recorder("view_create");
    const vst2::ERect* rect = editor_rect(effect);
    // A negative side reads as a very large unsigned one, which the window refuses.
    const std::uint32_t width =
        rect == nullptr ? default_editor_width : static_cast<std::uint32_t>(rect_width(*rect));
    const std::uint32_t height =
        rect == nullptr ? default_editor_height : static_cast<std::uint32_t>(rect_height(*rect));
    const WindowHandle window = platform.create_capture_window(width, height);

    stage_recorder("view_attached");
    dispatch(effect, vst2::effEditOpen, 0, window);
    // The rectangle after opening replaces any size asked for during the opening; the tick
    // tests its range.
    if (const vst2::ERect* opened = editor_rect(effect); opened != nullptr) {
        // Stored as pending instead of applied here, so that the first tick does the range test
        // and the resize through the same path as a plug-in's own request.
        vst2_host_state().pending_size.exchange(
            pack_vst2_size(rect_width(*opened), rect_height(*opened)));
    }
    platform.show_window_no_activate(window);

    // The tick refers to the effect and platform by reference and to this window, so it must not
    // be called after this function has moved on to the teardown.
    const EditorTick tick = [&effect, window, &platform] {
        vst2_editor_tick(effect, window, platform);
    };
    capture_callback(window, tick);

    stage_recorder("teardown");
    // Teardown runs in reverse: the editor closes while its parent window still exists, then the
    // window goes, then the effect is switched off and closed. The effect must not be used after
    // effClose.
    dispatch(effect, vst2::effEditClose);
    platform.destroy_window(window);
    dispatch(effect, vst2::effMainsChanged, 0);
    dispatch(effect, vst2::effClose);
}

} // namespace

std::string run_vst2_module(LoaderPlatform& platform, ModuleHandle module, bool capture,
                            const std::string& class_id, const CaptureCallback& capture_callback,
                            const StageRecorder& stage_recorder) {
    const vst2::EntryProc entry = find_entry(platform, module);
    if (capture) {
        // Must be stored before the entry call below: a shell may ask for the current id while it
        // is still inside its entry point.
        vst2_host_state().current_class_id = parse_vst2_class_id(class_id);
    }

    stage_recorder("component_create");
    vst2::AEffect* effect = entry(vst2_host_callback);
    // The null test comes first because the other two read the record; the dispatcher is tested
    // before its first use.
    require_or_fail(effect != nullptr && effect->magic == vst2::kEffectMagic &&
                        effect->dispatcher != nullptr,
                    "component_failed");

    stage_recorder("component_initialize");
    dispatch(*effect, vst2::effOpen);
    const std::intptr_t category = dispatch(*effect, vst2::effGetPlugCategory);
    const std::string vendor = vst2_query_string(*effect, vst2::effGetVendorString);

    if (capture) {
        // Both sides are compared as unsigned 32-bit values, so an id the record holds as negative
        // still matches its decimal form: -1 equals 4294967295.
        require_or_fail(static_cast<std::uint32_t>(effect->uniqueID) ==
                            vst2_host_state().current_class_id,
                        "class_not_found");
        // Built before the capture because the capture ends by closing the effect, which can't be
        // queried afterwards. That is also why this path sends no effClose of its own.
        const std::string classes = plain_class_text(*effect, vendor);
        capture_vst2_editor(platform, *effect, capture_callback, stage_recorder);
        return classes;
    }
    const std::string classes = category == vst2::kPlugCategShell
                                    ? vst2_shell_classes(*effect, vendor)
                                    : plain_class_text(*effect, vendor);
    dispatch(*effect, vst2::effClose);
    return classes;
}

} // namespace quillarby::plugin_host
