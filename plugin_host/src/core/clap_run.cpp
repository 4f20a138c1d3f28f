/*
 * Takes a loaded CLAP module from its entry export to the text of its classes array and, on
 * request, captures one class's editor on the way. run_clap_module initializes the module, gets
 * the factory and checks the whole listing before any class is created. The capture then embeds
 * the editor in the host's window and hands control to the capture callback, with a tick that
 * serves what the plug-in requested through the host record. Teardown and deinit are plain
 * statements at the end, so a thrown Failure skips them.
 */
#include "clap_run.h"

#include "clap_host.h"
#include "failure.h"
#include "result_text.h"
#include "text_convert.h"

#include <cstring>
#include <set>
#include <string_view>

namespace quillarby::plugin_host {
namespace {

// A std::string must not be built from a null pointer, and vendor and version may be null.
std::string text_or_empty(const char* text) {
    return text == nullptr ? std::string() : text;
}

struct ClapListing {
    std::string classes;
    bool class_found = false;
};

ClapListing list_clap_classes(const clap::PluginFactory& factory, const std::string& class_id) {
    require_or_fail(factory.get_plugin_count != nullptr, "factory_failed");
    const std::uint32_t count = factory.get_plugin_count(&factory);
    // The count comes from the module, so it is bounded before it drives the loop. A count of 0 is
    // valid and needs no descriptor function.
    require_or_fail(count <= max_clap_classes, "invalid_class_count");
    require_or_fail(count == 0 || factory.get_plugin_descriptor != nullptr, "invalid_descriptor");

    ClapListing listing;
    ClassesArrayText classes;
    std::set<std::string> ids_seen;
    for (std::uint32_t index = 0; index < count; ++index) {
        const clap::PluginDescriptor* descriptor = factory.get_plugin_descriptor(&factory, index);
        require_or_fail(descriptor != nullptr && descriptor->id != nullptr &&
                            descriptor->name != nullptr,
                        "invalid_descriptor");
        // Copied into a string so that length, duplicates and the match with class_id go by
        // content, not by the plug-in's pointer.
        const std::string id = descriptor->id;
        require_or_fail(id.size() <= max_clap_class_id_bytes, "invalid_class_id");
        // insert reports false for an id already seen: "a", "b", "a" fails at index 2 and the
        // whole listing with it. At most one class can therefore match class_id.
        require_or_fail(ids_seen.insert(id).second, "invalid_class_id");
        classes.add(class_record_json(id, descriptor->name, text_or_empty(descriptor->vendor),
                                      clap_category(descriptor->features),
                                      text_or_empty(descriptor->version)));
        if (id == class_id) {
            listing.class_found = true;
        }
    }
    listing.classes = classes.text();
    return listing;
}

// Creates the class, opens its editor in the capture window, runs the capture loop and tears
// everything down again.
void capture_clap_editor(LoaderPlatform& platform, ClapHostState& state, const clap::Host& host,
                         const clap::PluginFactory& factory, const std::string& class_id,
                         const CaptureCallback& capture_callback,
                         const StageRecorder& stage_recorder) {
    stage_recorder("component_create");
    const clap::Plugin* plugin = factory.create_plugin == nullptr
                                     ? nullptr
                                     : factory.create_plugin(&factory, &host, class_id.c_str());
    require_or_fail(plugin != nullptr, "component_failed");

    stage_recorder("component_initialize");
    // init has to succeed before the plug-in is asked for an extension.
    require_or_fail(plugin->init != nullptr && plugin->init(plugin), "component_init_failed");
    const auto* gui = plugin->get_extension == nullptr
                          ? nullptr
                          : static_cast<const clap::PluginGui*>(
                                plugin->get_extension(plugin, clap::gui_extension_id));
    // The false argument asks for an embedded editor, not a floating one; create below must pass
    // the same choice.
    require_or_fail(gui != nullptr && gui->is_api_supported != nullptr &&
                        gui->is_api_supported(plugin, clap::window_api_win32, false),
                    "no_editor");

    stage_recorder("view_create");
    require_or_fail(gui->create != nullptr && gui->create(plugin, clap::window_api_win32, false),
                    "view_failed");
    // The size is read before the host's window exists, because that window is created to fit the
    // editor.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    require_or_fail(gui->get_size != nullptr && gui->get_size(plugin, &width, &height),
                    "invalid_dimensions");
    const WindowHandle window = platform.create_capture_window(width, height);

    stage_recorder("view_attached");
    clap::Window clap_window{};
    clap_window.api = clap::window_api_win32;
    clap_window.win32 = window;
    require_or_fail(gui->set_parent != nullptr && gui->set_parent(plugin, &clap_window),
                    "attach_failed");
    require_or_fail(gui->show != nullptr && gui->show(plugin), "attach_failed");
    platform.show_window_no_activate(window);

    // The tick refers to state and platform by reference and is used only while this function
    // runs, so both outlive it.
    const EditorTick tick = [&state, plugin, window, &platform] {
        clap_editor_tick(state, *plugin, window, platform);
    };
    capture_callback(window, tick);

    // Teardown runs from the inside out: the editor goes before the window it is embedded in, and
    // the plug-in after its editor, since the gui calls still need the plug-in pointer.
    stage_recorder("teardown");
    if (gui->hide != nullptr) {
        gui->hide(plugin);
    }
    if (gui->destroy != nullptr) {
        gui->destroy(plugin);
    }
    platform.destroy_window(window);
    if (plugin->destroy != nullptr) {
        plugin->destroy(plugin);
    }
    // Cleared last, so the plug-in can still unregister its own timers while it is being
    // destroyed.
    state.timers.clear();
}

} // namespace

// Features "instrument" and "stereo" give "Instrument|Synth|instrument|stereo"; "audio-effect"
// alone gives "Fx|audio-effect". A null list gives plain "Fx".
std::string clap_category(const char* const* features) {
    bool instrument = false;
    std::string listed;
    // The limit also ends the walk through a list that lacks its null terminator within the first
    // 128 entries.
    for (std::size_t i = 0; features != nullptr && i < max_clap_features_read; ++i) {
        if (features[i] == nullptr) {
            break;
        }
        instrument = instrument || std::strcmp(features[i], "instrument") == 0;
        listed += '|';
        listed += features[i];
    }
    return (instrument ? "Instrument|Synth" : "Fx") + listed;
}

std::string run_clap_module(LoaderPlatform& platform, MonotonicClock& clock, ModuleHandle module,
                            const std::u16string& module_path, bool capture,
                            const std::string& class_id, const CaptureCallback& capture_callback,
                            const StageRecorder& stage_recorder) {
    const auto* entry =
        static_cast<const clap::PluginEntry*>(platform.find_export(module, "clap_entry"));
    // A missing export and a major version of 0 are reported alike.
    require_or_fail(entry != nullptr && entry->clap_version.major != 0, "not_clap");

    stage_recorder("module_initialize");
    // Held in a named string so that the pointer from c_str stays valid throughout init.
    const std::string path_utf8 = to_utf8(module_path);
    require_or_fail(entry->init != nullptr && entry->init(path_utf8.c_str()), "init_failed");
    const auto* factory =
        entry->get_factory == nullptr
            ? nullptr
            : static_cast<const clap::PluginFactory*>(entry->get_factory(clap::plugin_factory_id));
    require_or_fail(factory != nullptr, "factory_failed");
    // The listing also runs before a capture, so one malformed descriptor fails the run even if
    // the requested class is sound.
    const ClapListing listing = list_clap_classes(*factory, class_id);

    if (capture) {
        require_or_fail(listing.class_found, "class_not_found");
        // Kept for the life of the process, never freed: threads of the plug-in may still call
        // the host after a failure, or after a teardown that did not stop them.
        auto* state = new ClapHostState(clock);
        const auto* host = new clap::Host(make_clap_host(*state));
        capture_clap_editor(platform, *state, *host, *factory, class_id, capture_callback,
                            stage_recorder);
    }
    // Comes after the captured plug-in has been destroyed. The listing is the host's own string,
    // so it can still be returned once the module is shut down.
    if (entry->deinit != nullptr) {
        entry->deinit();
    }
    return listing.classes;
}

} // namespace quillarby::plugin_host
