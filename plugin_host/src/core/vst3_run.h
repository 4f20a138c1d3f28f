#pragma once

#include "capture_loop.h"
#include "format_runs.h"
#include "host_services.h"
#include "vst3_abi.h"
#include "vst3_host_objects.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quillarby::plugin_host {

inline constexpr std::uint32_t max_vst3_classes = 20000;

// The window and module services of the VST3 run. The Windows layer implements them with
// GetProcAddress, the capture window, ShowWindow and FreeLibrary; tests use fakes.
class Vst3Platform {
public:
    virtual ~Vst3Platform() = default;
    // The address of a module export, or null.
    virtual void* find_export(ModuleHandle module, const char* name) = 0;
    virtual FileSystem& file_system() = 0;
    // Registers the capture window class and creates the hidden editor window at that size,
    // without any size check; null when the window cannot be created.
    virtual WindowHandle create_editor_window(std::int32_t width, std::int32_t height) = 0;
    // Shows the window without activating it and paints it once.
    virtual void show_editor_window(WindowHandle window) = 0;
    virtual void destroy_window(WindowHandle window) = 0;
    virtual void capture_stable_frame(const CaptureContext& context, WindowHandle window,
                                      const EditorTick& tick) = 0;
    virtual void free_module(ModuleHandle module) = 0;
    // The window sizer for the host context's frame. The context is never freed, so the sizer
    // must stand on its own: it is used after this platform object is gone.
    virtual std::unique_ptr<vst3::WindowSizer> make_window_sizer() = 0;
};

// The audio module classes of a factory as the classes array text, and the class whose id text
// equals `wanted_class_id` (when `match` is set).
struct Vst3Listing {
    std::string classes;
    bool class_found = false;
    vst3::Uid chosen_class{};
};

Vst3Listing list_vst3_classes(vst3::IPluginFactory& factory, bool match,
                              const std::string& wanted_class_id);

// Lists the classes of a loaded VST3 module, or captures one class's editor, tears it down and
// unloads the module. Leaves the complete success text in `*input.result_text`; failures are
// thrown as Failure and leave everything as it is.
void run_vst3_module(Vst3Platform& platform, const Vst3RunInput& input);

} // namespace quillarby::plugin_host
