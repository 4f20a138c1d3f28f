/*
 * Drives a loaded VST3 module from its entry points to its unloading, listing its audio classes
 * and, on request, capturing the editor of one of them. run_vst3_module obtains the factory and
 * the listing; for a capture, capture_vst3_editor then builds component, controller and editor in
 * that order, passing one Vst3Session from step to step, and tears them down after the frame is
 * taken. Stage names are recorded ahead of the calls they cover, so the latest one tells how far a
 * run got. Code after a require_or_fail relies on its condition holding.
 */
#include "vst3_run.h"

#include "failure.h"
#include "result_text.h"
#include "text_convert.h"
#include "vst3_uid_text.h"

#include <algorithm>
#include <cstring>

namespace quillarby::plugin_host {
namespace {

using namespace vst3;

// Compared with the whole category text, so a class of any other category stays out of the
// listing.
constexpr char audio_module_category[] = "Audio Module Class";
constexpr std::int32_t vst3_default_editor_width = 800;
constexpr std::int32_t vst3_default_editor_height = 600;

// A text field read up to its first NUL inside the field's own width.
template <std::size_t N> std::string field_text(const char (&field)[N]) {
    // When the field has no NUL, find returns its end and all N characters are used.
    return std::string(field, std::find(field, field + N, '\0'));
}

template <std::size_t N> std::string field_text(const TChar (&field)[N]) {
    return to_utf8(std::u16string_view(field, std::find(field, field + N, u'\0') - field));
}

// For plain records only, since memset overwrites the whole object. Callers lean on the zeros: a
// record the plug-in leaves unfilled reads as empty strings.
template <class Record> Record zeroed() {
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// End minus start, wrapping like the machine's 32-bit subtraction instead of overflowing: the
// editor reports any rectangle it likes, and the first frame grab refuses an unusable size.
std::int32_t side_length(std::int32_t start, std::int32_t end) {
    // The subtraction is done unsigned, where wrapping is defined. Start 100 and end 900 give 800;
    // start -2147483648 and end 2147483647 give -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(end) -
                                     static_cast<std::uint32_t>(start));
}

// The cast is unchecked, so Proc must match the export's real signature and calling convention.
// Callers test the result for null to detect a missing export.
template <class Proc>
Proc find_proc(Vst3Platform& platform, ModuleHandle module, const char* name) {
    return reinterpret_cast<Proc>(platform.find_export(module, name));
}

// Merges up to four records, with the later source winning. The vendor falls back from the Unicode
// record to the second class record and then to the factory, skipping empty ones. Name, version
// and category come from the Unicode record whenever it is present, even if they are empty there.
// The id is taken from the basic record.
std::string class_record(const PClassInfo& info, const PClassInfo2& info2,
                         const PFactoryInfo& factory_info, const PClassInfoW* unicode) {
    std::string name = field_text(info.name);
    std::string vendor =
        info2.vendor[0] != '\0' ? field_text(info2.vendor) : field_text(factory_info.vendor);
    std::string category = field_text(info2.sub_categories);
    std::string version = field_text(info2.version);
    if (unicode != nullptr) {
        name = field_text(unicode->name);
        if (unicode->vendor[0] != u'\0') {
            vendor = field_text(unicode->vendor);
        }
        version = field_text(unicode->version);
        category = field_text(unicode->sub_categories);
    }
    return class_record_json(uid_text(info.cid), name, vendor, category, version);
}

// Everything a capture holds until its teardown.
struct Vst3Session {
    IComponent* component = nullptr;
    IEditController* controller = nullptr;
    // True when the component object itself supplied the controller. It then shares the
    // component's initialize and terminate and must not get a second pair.
    bool controller_from_component = false;
    IConnectionPoint* component_connection = nullptr;
    IConnectionPoint* controller_connection = nullptr;
    IAudioProcessor* processor = nullptr;
    // Starts as a failure so that tear_down deactivates only a component whose setActive(1)
    // succeeded.
    tresult activation = kResultFalse;
    IPlugView* view = nullptr;
    WindowHandle window = nullptr;
    ViewRect rect{};
};

void set_up_component(Vst3Session& session, IPluginFactory& factory, Host& host,
                      const Uid& class_id, StageBookkeeping& stages) {
    record_stage(stages, "component_create");
    void* component = nullptr;
    const tresult created =
        factory.createInstance(class_id.data(), component_iid.data(), &component);
    // Both the result and the pointer are checked, because a factory could report success and
    // still leave the pointer null.
    require_or_fail(created == kResultOk && component != nullptr, "component_failed");
    session.component = static_cast<IComponent*>(component);

    record_stage(stages, "component_initialize");
    require_or_fail(session.component->initialize(host.application()) == kResultOk,
                    "component_init_failed");
}

void set_up_controller(Vst3Session& session, IPluginFactory& factory, Host& host,
                       StageBookkeeping& stages) {
    record_stage(stages, "controller_create");
    // The component is asked first, since one object may serve as both component and controller.
    // Only when it declines is a separate controller created, from the class id the component
    // names.
    session.controller = query_edit_controller(session.component);
    session.controller_from_component = session.controller != nullptr;
    if (!session.controller_from_component) {
        TUID controller_class{};
        require_or_fail(session.component->getControllerClassId(controller_class) == kResultOk,
                        "no_controller");
        void* controller = nullptr;
        const tresult created =
            factory.createInstance(controller_class, edit_controller_iid.data(), &controller);
        require_or_fail(created == kResultOk && controller != nullptr, "controller_failed");
        session.controller = static_cast<IEditController*>(controller);
        // A separate controller needs its own initialize; a combined one was already initialized
        // as the component.
        require_or_fail(session.controller->initialize(host.application()) == kResultOk,
                        "controller_init_failed");
    }

    record_stage(stages, "controller_handler");
    session.controller->setComponentHandler(host.handler());
    session.component_connection = query_connection_point(session.component);
    session.controller_connection = query_connection_point(session.controller);

    record_stage(stages, "connection");
    // The link is made in both directions so that either side can notify the other, and only when
    // both sides offer a connection point. tear_down tests the same pair before it disconnects.
    if (session.component_connection != nullptr && session.controller_connection != nullptr) {
        session.component_connection->connect(session.controller_connection);
        session.controller_connection->connect(session.component_connection);
    }
}

void transfer_state_and_activate(Vst3Session& session, bool send_state, StageBookkeeping& stages) {
    record_stage(stages, "component_state");
    if (send_state) {
        // The stream can live on the stack because its release never deletes. It is gone at the
        // end of this block, so it serves only for the duration of these calls.
        Memory stream;
        if (session.component->getState(&stream) == kResultOk) {
            // Writing leaves the cursor behind the last byte. Without the rewind the controller
            // would read 0 bytes.
            stream.seek(0, seek_set, nullptr);
            session.controller->setComponentState(&stream);
        }
    }

    record_stage(stages, "processor_setup");
    session.processor = query_audio_processor(session.component);
    if (session.processor != nullptr) {
        // Announces blocks of at most 64 samples at 48000 Hz. VST3 expects this setup while the
        // component is inactive, hence before setActive.
        ProcessSetup setup{0, 0, 64, 48000.0};
        session.processor->setupProcessing(&setup);
    }
    // A refusal does not stop the capture; the result is kept for tear_down.
    session.activation = session.component->setActive(1);
}

void open_editor(Vst3Session& session, Vst3Platform& platform, Host& host,
                 StageBookkeeping& stages) {
    record_stage(stages, "view_create");
    session.view = session.controller->createView("editor");
    require_or_fail(session.view != nullptr, "no_editor");
    require_or_fail(session.view->isPlatformTypeSupported("HWND") == kResultOk, "no_editor");
    // The answer of getSize is not checked, so this preset matters: a view that leaves the
    // rectangle alone gets an 800 by 600 window.
    session.rect = ViewRect{0, 0, vst3_default_editor_width, vst3_default_editor_height};
    session.view->getSize(&session.rect);
    session.window =
        platform.create_editor_window(side_length(session.rect.left, session.rect.right),
                                      side_length(session.rect.top, session.rect.bottom));
    // Set before the view is attached, because Host::resizeView refuses every request while the
    // window is null.
    host.window = session.window;

    record_stage(stages, "view_attach");
    // Checked after the stage is recorded, so a window that could not be created is reported under
    // view_attach.
    require_or_fail(session.window != nullptr, "window_failed");

    record_stage(stages, "view_frame");
    // The view needs the frame before attached, as it may ask for a resize from inside that call.
    session.view->setFrame(host.frame());

    record_stage(stages, "view_attached");
    require_or_fail(session.view->attached(session.window, "HWND") == kResultOk, "attach_failed");

    record_stage(stages, "view_size");
    // The view may settle on another size once attached, so it is asked again and the window is
    // fitted to the answer. A side outside 24..8192 makes resizeView refuse, and the window keeps
    // its size. Showing the window comes last, after this adjustment.
    session.view->getSize(&session.rect);
    host.resizeView(session.view, &session.rect);
    platform.show_editor_window(session.window);
}

// Requires a session that open_editor has completed, since view, controller and component are used
// without null checks. The view is removed and released before its window is destroyed, and the
// connections are cut while both ends are still alive.
void tear_down(Vst3Session& session, Vst3Platform& platform) {
    session.view->removed();
    session.view->setFrame(nullptr);
    session.view->release();
    platform.destroy_window(session.window);

    if (session.component_connection != nullptr && session.controller_connection != nullptr) {
        session.component_connection->disconnect(session.controller_connection);
        session.controller_connection->disconnect(session.component_connection);
    }
    if (session.component_connection != nullptr) {
        session.component_connection->release();
    }
    if (session.controller_connection != nullptr) {
        session.controller_connection->release();
    }
    session.controller->setComponentHandler(nullptr);
    // A combined object is terminated once, through the component at the end of this function.
    if (!session.controller_from_component) {
        session.controller->terminate();
    }
    session.controller->release();

    if (session.activation == kResultOk) {
        session.component->setActive(0);
    }
    if (session.processor != nullptr) {
        session.processor->release();
    }
    // The component goes last because the controller and processor may be faces of the same
    // object.
    session.component->terminate();
    session.component->release();
}

void capture_vst3_editor(Vst3Platform& platform, const Vst3RunInput& input, IPluginFactory& factory,
                         Host& host, const Uid& class_id) {
    StageBookkeeping& stages = *input.stages;
    Vst3Session session;
    set_up_component(session, factory, host, class_id, stages);
    set_up_controller(session, factory, host, stages);
    // The option only skips handing the component's state to the controller; processor setup and
    // activation still run.
    transfer_state_and_activate(session, !has_option(*input.options, u"--no-state"), stages);
    open_editor(session, platform, host, stages);

    // VST3 editors get no idle call from the host.
    platform.capture_stable_frame(input.capture_context, session.window, [] {});

    record_stage(stages, "teardown");
    tear_down(session, platform);
}

} // namespace

Vst3Listing list_vst3_classes(IPluginFactory& factory, bool match,
                              const std::string& wanted_class_id) {
    IPluginFactory2* factory2 = query_factory2(&factory);
    IPluginFactory3* factory3 = query_factory3(&factory);
    auto factory_info = zeroed<PFactoryInfo>();
    factory.getFactoryInfo(&factory_info);
    // A negative count turns into a large unsigned one, -1 into 4294967295, so a single upper
    // limit covers both cases.
    const auto count = static_cast<std::uint32_t>(factory.countClasses());
    require_or_fail(count <= max_vst3_classes, "invalid_class_count");

    Vst3Listing listing;
    ClassesArrayText classes;
    for (std::uint32_t index = 0; index < count; ++index) {
        const auto class_index = static_cast<std::int32_t>(index);
        auto info = zeroed<PClassInfo>();
        if (factory.getClassInfo(class_index, &info) != kResultOk ||
            field_text(info.category) != audio_module_category) {
            continue;
        }
        auto info2 = zeroed<PClassInfo2>();
        // Failure is not checked here: the zeroed record yields an empty version and category, and
        // the vendor falls back to the factory's.
        if (factory2 != nullptr) {
            factory2->getClassInfo2(class_index, &info2);
        }
        auto unicode = zeroed<PClassInfoW>();
        // Unlike the second record, the Unicode one is used only on success, because its fields
        // replace the others even when empty.
        const bool has_unicode = factory3 != nullptr &&
                                 factory3->getClassInfoUnicode(class_index, &unicode) == kResultOk;
        classes.add(class_record(info, info2, factory_info, has_unicode ? &unicode : nullptr));
        // Ids are compared in their text form, but the raw bytes are kept for the later
        // createInstance call. If two classes report the same id, the later one overwrites an
        // equal value.
        if (match && uid_text(info.cid) == wanted_class_id) {
            std::copy(std::begin(info.cid), std::end(info.cid), listing.chosen_class.bytes.begin());
            listing.class_found = true;
        }
    }
    if (factory2 != nullptr) {
        factory2->release();
    }
    if (factory3 != nullptr) {
        factory3->release();
    }
    listing.classes = classes.text();
    return listing;
}

void run_vst3_module(Vst3Platform& platform, const Vst3RunInput& input) {
    const ModuleHandle module = input.module;
    // The export is optional. When present it must run, and succeed, before the factory is
    // requested.
    if (const auto init_dll = find_proc<InitDllProc>(platform, module, "InitDll")) {
        require_or_fail(init_dll(), "init_failed");
    }

    record_stage(*input.stages, "factory");
    const auto get_factory = find_proc<GetPluginFactoryProc>(platform, module, "GetPluginFactory");
    require_or_fail(get_factory != nullptr, "not_vst3");
    IPluginFactory* factory = get_factory();
    require_or_fail(factory != nullptr, "factory_failed");

    // Kept for the life of the process, never freed: the plug-in may still call it after a
    // failure, up to the moment the process ends. It owns everything it uses.
    auto* host = new Host(platform.make_window_sizer());
    // The context is offered before the classes are listed, so a factory that supports it already
    // knows its host when queried. The extra reference is dropped at once.
    if (IPluginFactory3* factory3 = query_factory3(factory)) {
        factory3->setHostContext(host->application());
        factory3->release();
    }

    const std::string wanted = to_utf8(option_value(*input.options, u"--class-id"));
    // Without a capture no class is matched, and class_found is not consulted.
    const Vst3Listing listing = list_vst3_classes(*factory, input.capture, wanted);

    std::string text;
    if (input.capture) {
        // The class and the output path are checked before any component is created, so a bad
        // request fails without starting the plug-in's objects.
        require_or_fail(listing.class_found, "class_not_found");
        check_new_output_path(option_value(*input.options, u"--output"), platform.file_system());
        capture_vst3_editor(platform, input, *factory, *host, listing.chosen_class);
        text = capture_success_text(listing.classes, input.metrics->width, input.metrics->height,
                                    input.visible_desktop);
    } else {
        text = success_text(listing.classes);
    }

    // The factory's code lives in the module, so it is released first, then the module's exit
    // routine runs, and only then is the module freed. The text is a separate std::string and
    // remains valid afterwards.
    factory->release();
    if (const auto exit_dll = find_proc<ExitDllProc>(platform, module, "ExitDll")) {
        exit_dll();
    }
    platform.free_module(module);
    *input.result_text = text;
}

} // namespace quillarby::plugin_host
