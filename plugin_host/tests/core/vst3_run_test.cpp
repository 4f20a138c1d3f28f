// The VST3 run over a scriptable in-process plug-in: listing, capture set-up, teardown order and
// every failure's code and stage.

#include "failure.h"
#include "fakes.h"
#include "result_text.h"
#include "vst3_fakes.h"
#include "vst3_run.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace quillarby::plugin_host {
namespace {

using testing::CallLog;
using testing::ComponentScript;
using testing::FakeClass;
using testing::FakeComponent;
using testing::FakeController;
using testing::FakeFactory;
using testing::ViewScript;
using namespace vst3;

// The second word is split into two groups in the text form, so 0x00014E5F appears as 0001 and
// 4E5F. The two class ids differ in their last digit only, so a mix-up shows in the listing.
const Uid still_cid = com_uid(0x51A1C0DE, 0x00014E5F, 0x8A7B0000, 0x00000001);
const Uid other_cid = com_uid(0x51A1C0DE, 0x00014E5F, 0x8A7B0000, 0x00000002);
// The narrow text is what the listing prints and the wide one is what the option carries. Both
// must spell still_cid in upper case, since the run compares the text exactly.
constexpr char still_text[] = "51A1C0DE00014E5F8A7B000000000001";
constexpr char16_t still_text16[] = u"51A1C0DE00014E5F8A7B000000000001";
constexpr char16_t output_path[] = u"C:\\out\\editor.png";

// Logs each resize of the expected window into a log that may outlive the run's platform.
class LoggingSizer : public WindowSizer {
public:
    // The log is held by pointer and must outlive the sizer. The window is only compared as an
    // address and never read, so it need not exist any more when a late resize arrives.
    LoggingSizer(CallLog& log, const void* window) : log_(&log), window_(window) {}
    void set_window_size(WindowHandle window, std::int32_t width, std::int32_t height) override {
        EXPECT_EQ(window, window_);
        log_->push_back("window.size " + std::to_string(width) + "x" + std::to_string(height));
    }

private:
    CallLog* log_;
    const void* window_;
};

// The module, the platform and the run's bookkeeping. Stage placeholders are logged with the
// plug-in's calls, so the log shows which stage each call belongs to.
class Vst3RunHarness : public Vst3Platform, public ResultFileSink {
public:
    // Only a reference to own_log is passed on. The log itself is constructed before the other
    // constructor's body runs, because members are initialised before the body.
    Vst3RunHarness() : Vst3RunHarness(own_log) {}
    // Logs into a log that may outlive the harness.
    explicit Vst3RunHarness(CallLog& call_log) : log(call_log) {
        // The exported functions are static and get no object argument, so they find the harness
        // through this pointer. Only one harness may therefore exist at a time.
        current = this;
        // The run receives a module that is already loaded, so it starts in this stage, and a
        // failing InitDll is reported under it.
        stages.current_stage = "module_load";
        stages.clock = &clock;
        stages.sink = this;
        stages.result_path = u"C:\\result.json";
        // These two options and the class below let a capture succeed. A test then changes the one
        // thing it is about.
        options[u"--class-id"] = still_text16;
        options[u"--output"] = output_path;
        FakeClass still;
        still.cid = still_cid;
        still.name = "Still";
        still.sub_categories = "Fx";
        still.vendor2 = "Vendor";
        still.version2 = "1.0";
        factory.classes.push_back(still);
    }
    ~Vst3RunHarness() override { current = nullptr; }

    // Builds the plug-in objects from the scripts and runs; returns the failure code or "".
    std::string run(bool capture) {
        // The objects are built here and not in the constructor, so that a test can still edit the
        // scripts and flags after it has made the harness.
        component = std::make_unique<FakeComponent>(log, component_script, view_script);
        component->has_view = view_present;
        controller = std::make_unique<FakeController>(log, "controller", view_script);
        controller->has_view = view_present;
        controller->initialize_result = controller_initialize;
        // A null pointer in the fake factory is how a plug-in that refuses to create the object is
        // played.
        factory.component = component_creatable ? component.get() : nullptr;
        factory.controller = controller_creatable ? controller.get() : nullptr;
        Vst3RunInput input;
        input.module = this;
        input.capture = capture;
        input.options = &options;
        input.stages = &stages;
        input.capture_context.options = &options;
        input.capture_context.stages = &stages;
        input.capture_context.metrics = &metrics;
        input.metrics = &metrics;
        input.result_text = &result_text;
        try {
            // Only Failure becomes a code. Other exceptions pass through to the test, which is how
            // an error of the file system can be told from a failure of the run.
            run_vst3_module(*this, input);
        } catch (const Failure& failure) {
            return failure.code;
        }
        return "";
    }

    bool logged(const std::string& call) const {
        return std::find(log.begin(), log.end(), call) != log.end();
    }

    // --- Vst3Platform ---
    void* find_export(ModuleHandle module, const char* name) override {
        // The harness passes itself as the module handle, so the handle can be checked here
        // without loading a library.
        EXPECT_EQ(module, this);
        const std::string export_name = name;
        if (export_name == "InitDll" && has_init) {
            return reinterpret_cast<void*>(&init_dll);
        }
        if (export_name == "GetPluginFactory" && has_get_factory) {
            return reinterpret_cast<void*>(&get_plugin_factory);
        }
        if (export_name == "ExitDll" && has_exit) {
            return reinterpret_cast<void*>(&exit_dll);
        }
        // An export that is switched off looks the same as one the module does not have. The run
        // goes on without InitDll or ExitDll, but not without GetPluginFactory.
        return nullptr;
    }
    FileSystem& file_system() override { return files; }
    WindowHandle create_editor_window(std::int32_t width, std::int32_t height) override {
        log.push_back("window.create " + std::to_string(width) + "x" + std::to_string(height));
        // A null handle is the only sign of failure, and the run has to turn it into
        // window_failed.
        return window_fails ? nullptr : &window;
    }
    void show_editor_window(WindowHandle) override { log.push_back("window.show"); }
    void destroy_window(WindowHandle) override { log.push_back("window.destroy"); }
    void capture_stable_frame(const CaptureContext& context, WindowHandle window_handle,
                              const EditorTick& tick) override {
        EXPECT_EQ(window_handle, &window);
        // Runs the editor's periodic work once, as the real capture loop would do between grabs,
        // before the capture is logged.
        tick();
        log.push_back("capture");
        // The run reads the image size from these metrics, so 320 and 240 must come back in the
        // result text.
        context.metrics->width = 320;
        context.metrics->height = 240;
    }
    void free_module(ModuleHandle) override { log.push_back("module.free"); }
    std::unique_ptr<WindowSizer> make_window_sizer() override {
        // The sizer gets the log and the window's address but not the harness, because the host
        // context that owns it can outlive this platform.
        return std::make_unique<LoggingSizer>(log, &window);
    }

    // --- ResultFileSink: logs the stage each placeholder names ---
    bool write_whole_file(const std::u16string&, std::string_view bytes) override {
        // Takes the text between the stage key and the next quote, so a placeholder with the stage
        // factory is logged as "stage factory". Returning true reports the write as done.
        const std::string text(bytes);
        const std::string key = "\"stage\":\"";
        const auto start = text.find(key) + key.size();
        log.push_back("stage " + text.substr(start, text.find('"', start) - start));
        return true;
    }

    static bool QUILLARBY_VST3_CALL init_dll() {
        current->log.push_back("InitDll");
        return current->init_result;
    }
    static IPluginFactory* QUILLARBY_VST3_CALL get_plugin_factory() {
        current->log.push_back("GetPluginFactory");
        return current->factory_null ? nullptr : &current->factory;
    }
    static bool QUILLARBY_VST3_CALL exit_dll() {
        current->log.push_back("ExitDll");
        return true;
    }

    static Vst3RunHarness* current;

    CallLog own_log;
    // Refers to own_log or to the caller's log. It must stand above factory, whose initialiser
    // already uses it.
    CallLog& log;
    testing::FakeClock clock;
    testing::FakeFileSystem files;
    StageBookkeeping stages;
    OptionMap options;
    CaptureMetrics metrics;
    std::string result_text;
    FakeFactory factory{log};
    ComponentScript component_script;
    ViewScript view_script;
    std::unique_ptr<FakeComponent> component;
    std::unique_ptr<FakeController> controller;
    int window = 0;
    // These defaults describe a plug-in that does everything right. Each switch takes away one
    // export, object or answer.
    bool has_init = true;
    bool init_result = true;
    bool has_get_factory = true;
    bool factory_null = false;
    bool has_exit = true;
    bool component_creatable = true;
    bool controller_creatable = true;
    tresult controller_initialize = kResultOk;
    bool view_present = true;
    bool window_fails = false;
};

Vst3RunHarness* Vst3RunHarness::current = nullptr;

TEST(Vst3Run, ListingTakesEachFieldFromTheRightRecord) {
    Vst3RunHarness h;
    // Left out of the listing because of its category: only audio module classes are listed.
    FakeClass skipped_category;
    skipped_category.cid = other_cid;
    skipped_category.category = "Component Controller Class";
    skipped_category.name = "Controller";
    // Has the right category but refuses its class info. It is left out without making the run
    // fail.
    FakeClass failing_info = skipped_category;
    failing_info.category = "Audio Module Class";
    failing_info.info_ok = false;
    // Filled with narrow and wide values that differ, so the expected record shows for each field
    // which source won. The sub-categories and the version come from the wide record, and the
    // accented letter is written as UTF-8.
    FakeClass unicode;
    unicode.cid = com_uid(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F);
    unicode.name = "Narrow";
    unicode.vendor2 = "Narrow Vendor";
    unicode.sub_categories = "Narrow|Sub";
    unicode.version2 = "0.1";
    unicode.has_unicode = true;
    unicode.unicode_name = u"";   // an empty wide name still replaces
    unicode.unicode_vendor = u""; // an empty wide vendor does not
    unicode.unicode_version = u"2.0 \u00e9";
    unicode.unicode_sub_categories = "Instrument|Synth";
    // Names no vendor of its own, so the vendor of the factory is used instead.
    FakeClass factory_vendor;
    factory_vendor.cid = other_cid;
    factory_vendor.name = std::string(64, 'n'); // fills the field: no NUL inside it
    // Five classes go in and three records come out, in the factory's order.
    h.factory.classes = {h.factory.classes[0], skipped_category, failing_info, unicode,
                         factory_vendor};

    ASSERT_EQ(h.run(false), "");
    EXPECT_EQ(
        h.result_text,
        success_text("[" + class_record_json(still_text, "Still", "Vendor", "Fx", "1.0") + "," +
                     class_record_json("00010203040506070809"
                                       "0A0B0C0D0E0F",
                                       "", "Narrow Vendor", "Instrument|Synth", "2.0 \xc3\xa9") +
                     "," +
                     class_record_json("51A1C0DE00014E5F8A7B000000000002", std::string(64, 'n'),
                                       "Factory Vendor", "", "") +
                     "]"));
    // A listing creates no component and enters no teardown stage, yet it still releases the
    // factory, calls ExitDll and frees the module, in that order. The three extra faces are
    // released before the factory itself.
    EXPECT_EQ(h.log,
              (CallLog{"InitDll", "stage factory", "GetPluginFactory", "factory.setHostContext",
                       "factory.face.release", "factory.face.release", "factory.face.release",
                       "factory.release", "ExitDll", "module.free"}));
    // The pointer that the factory was given still answers after the run has ended, because the
    // host context is never freed.
    ASSERT_NE(h.factory.host_context, nullptr);
    void* application = nullptr;
    ASSERT_EQ(h.factory.host_context->queryInterface(host_application_iid.data(), &application),
              kResultOk);
    EXPECT_EQ(application, h.factory.host_context);
}

TEST(Vst3Run, FactoryWithoutVersionTwoGivesFactoryVendorAndEmptyFields) {
    Vst3RunHarness h;
    // Without version 2 there are no per-class vendor, sub-categories or version, so the vendor
    // comes from the factory and the other two stay empty. Such a factory is not given a host
    // context either.
    h.factory.version = 1;
    // InitDll and ExitDll are optional: the run must succeed and free the module without them.
    h.has_init = false;
    h.has_exit = false;
    ASSERT_EQ(h.run(false), "");
    EXPECT_EQ(
        h.result_text,
        success_text("[" + class_record_json(still_text, "Still", "Factory Vendor", "", "") + "]"));
    EXPECT_FALSE(h.logged("factory.setHostContext"));
    EXPECT_TRUE(h.logged("module.free"));
}

TEST(Vst3Run, ClassCountIsLimitedAsAnUnsignedNumber) {
    // 20000 is the last accepted count. Read as unsigned, -1 becomes 4294967295 and falls to the
    // same single comparison, so no separate test for negative counts is needed.
    const std::pair<std::int32_t, std::string> cases[] = {
        {20000, ""}, {20001, "invalid_class_count"}, {-1, "invalid_class_count"}};
    for (const auto& [count, code] : cases) {
        Vst3RunHarness h;
        h.factory.count_override = count;
        EXPECT_EQ(h.run(false), code) << count;
        // The stage is the same for the accepted count, since a listing does not go beyond the
        // factory.
        EXPECT_EQ(h.stages.current_stage, "factory");
    }
}

TEST(Vst3Run, CaptureSetsUpInStagesAndTearsDownInOrder) {
    Vst3RunHarness h;
    ASSERT_EQ(h.run(true), "");
    // The size in the text is the one the capture reported through the metrics, not the size of
    // the view.
    EXPECT_EQ(h.result_text,
              capture_success_text(
                  "[" + class_record_json(still_text, "Still", "Vendor", "Fx", "1.0") + "]", 320,
                  240, false));
    // Each stage is written before the plug-in calls it covers, so the last placeholder names the
    // step in progress if a call never returns. The view gets its frame before it is attached,
    // since it may ask for a resize while attaching. Teardown goes from the view to the module:
    // the view leaves the window before the window is destroyed, both objects are disconnected
    // before either is terminated, and the module goes last because the code of all the objects
    // lies in it.
    const CallLog expected{
        "InitDll",
        "stage factory",
        "GetPluginFactory",
        "factory.setHostContext",
        "factory.face.release",
        "factory.face.release",
        "factory.face.release",
        "stage component_create",
        "factory.createInstance component",
        "stage component_initialize",
        "component.initialize",
        "stage controller_create",
        "component.getControllerClassId",
        "factory.createInstance controller",
        "controller.initialize",
        "stage controller_handler",
        "controller.setComponentHandler handler",
        "stage connection",
        "component.connect other",
        "controller.connect other",
        "stage component_state",
        "component.getState",
        "controller.setComponentState STATE",
        "stage processor_setup",
        "component.setupProcessing 0 0 64 48000",
        "component.setActive 1",
        "stage view_create",
        "controller.createView editor",
        "view.isPlatformTypeSupported HWND",
        "view.getSize",
        "window.create 320x240",
        "stage view_attach",
        "stage view_frame",
        "view.setFrame frame",
        "stage view_attached",
        "view.attached HWND window",
        "stage view_size",
        "view.getSize",
        "window.size 320x240",
        "view.onSize 320x240",
        "window.show",
        "capture",
        "stage teardown",
        "view.removed",
        "view.setFrame null",
        "view.release",
        "window.destroy",
        "component.disconnect other",
        "controller.disconnect other",
        "component.release",  // the component's connection face
        "controller.release", // the controller's connection face
        "controller.setComponentHandler null",
        "controller.terminate",
        "controller.release",
        "component.setActive 0",
        "component.release", // the audio processor face
        "component.terminate",
        "component.release",
        "factory.release",
        "ExitDll",
        "module.free",
    };
    EXPECT_EQ(h.log, expected);
    // The component is initialised with the same host context object that the factory received.
    EXPECT_EQ(h.component->context_, h.factory.host_context);
    // After teardown the view holds no frame, so it has no way left to ask for a resize.
    EXPECT_EQ(h.controller->view_.frame_, nullptr);
}

TEST(Vst3Run, ComponentThatIsItsOwnControllerIsConnectedToItselfAndTerminatedOnce) {
    Vst3RunHarness h;
    // One object plays both parts. It must be initialised and terminated once, although the run
    // treats it as two roles.
    h.component_script.is_controller = true;
    h.component_script.is_processor = false;
    ASSERT_EQ(h.run(true), "");
    const auto count = [&h](const std::string& call) {
        return std::count(h.log.begin(), h.log.end(), call);
    };
    // The run connects the component to the controller and then the controller to the component.
    // Both calls land on the same object, so each name is counted twice, and disconnecting mirrors
    // this.
    EXPECT_EQ(count("component.connect other"), 2);
    EXPECT_EQ(count("component.disconnect other"), 2);
    EXPECT_EQ(count("component.terminate"), 1);
    EXPECT_EQ(count("component.initialize"), 1);
    EXPECT_FALSE(h.logged("component.getControllerClassId"));
    EXPECT_FALSE(h.logged("factory.createInstance controller"));
    // With no processor face there is nothing to set up, and the run goes on to the view all the
    // same.
    EXPECT_FALSE(h.logged("component.setupProcessing 0 0 64 48000"));
    // Released as the component's and the controller's connection faces, as the controller
    // and as the component.
    EXPECT_EQ(count("component.release"), 4);
    // Searches from the termination onward: the handler must be cleared before it, because a
    // terminated object should get no further controller calls. The count of 1 above ensures that
    // there is a termination to search from.
    const auto terminate = std::find(h.log.begin(), h.log.end(), "component.terminate");
    EXPECT_EQ(std::find(terminate, h.log.end(), "component.setComponentHandler null"), h.log.end());
}

TEST(Vst3Run, StateTransferAndActivationFollowTheirResults) {
    {
        Vst3RunHarness h;
        // The option drops both halves of the transfer, reading the component's state and giving
        // it to the controller.
        h.options[u"--no-state"] = u"";
        ASSERT_EQ(h.run(true), "");
        EXPECT_FALSE(h.logged("component.getState"));
        EXPECT_FALSE(h.logged("controller.setComponentState STATE"));
    }
    {
        Vst3RunHarness h;
        // A component that gives no state does not fail the run, but the controller must not be
        // handed a state that was never delivered.
        h.component_script.get_state = kResultFalse;
        // Deactivation is owed only after a successful activation, so the refused call is not
        // followed by setActive 0.
        h.component_script.set_active = kResultFalse;
        ASSERT_EQ(h.run(true), "");
        EXPECT_TRUE(h.logged("component.getState"));
        EXPECT_FALSE(h.logged("controller.setComponentState STATE"));
        EXPECT_TRUE(h.logged("component.setActive 1"));
        EXPECT_FALSE(h.logged("component.setActive 0"));
    }
    {
        Vst3RunHarness h;
        // Only the component lacks the connection interface. The controller offers one but has no
        // partner, so neither side is connected or disconnected.
        h.component_script.has_connection = false;
        ASSERT_EQ(h.run(true), "");
        EXPECT_FALSE(h.logged("controller.connect other"));
        EXPECT_FALSE(h.logged("controller.disconnect other"));
    }
}

TEST(Vst3Run, EditorSizeComesFromTheView) {
    {
        Vst3RunHarness h;
        // A view that leaves its size unset gets 800 by 600, both for the new window and for the
        // sizing after it is attached.
        h.view_script.sets_size = false;
        ASSERT_EQ(h.run(true), "");
        EXPECT_TRUE(h.logged("window.create 800x600"));
        EXPECT_TRUE(h.logged("window.size 800x600"));
    }
    {
        Vst3RunHarness h;
        // The size is asked again after attaching, and this second answer is range tested. A width
        // of 23 is below the minimum of 24, so the window keeps its first size and the capture
        // still goes on.
        h.view_script.second_size = ViewRect{0, 0, 23, 240};
        ASSERT_EQ(h.run(true), "");
        EXPECT_TRUE(h.logged("window.create 320x240"));
        EXPECT_FALSE(h.logged("window.size 23x240"));
        // Counts by prefix, so that a call with any size at all would be noticed.
        EXPECT_EQ(std::count_if(
                      h.log.begin(), h.log.end(),
                      [](const std::string& call) { return call.rfind("view.onSize", 0) == 0; }),
                  0);
    }
    {
        // No range test before the window exists: the capture loop's grab refuses the size.
        Vst3RunHarness h;
        // Right equals left and bottom equals top, which gives 0 for both width and height.
        h.view_script.first_size = ViewRect{10, 10, 10, 10};
        ASSERT_EQ(h.run(true), "");
        EXPECT_TRUE(h.logged("window.create 0x0"));
    }
    {
        Vst3RunHarness h;
        // The width is 4294967295, which wraps to -1 in 32 bits. The subtraction must wrap without
        // undefined behaviour, and the odd size is passed on as it is.
        h.view_script.first_size = ViewRect{INT32_MIN, 0, INT32_MAX, 100};
        ASSERT_EQ(h.run(true), "");
        EXPECT_TRUE(h.logged("window.create -1x100"));
    }
}

// One way to fail: the script breaks the harness before the run, and the code and stage are what
// the run must report. The script is a plain function pointer, so its lambda can capture nothing
// and must work on the harness it is given.
struct FailureCase {
    const char* name;
    void (*script)(Vst3RunHarness&);
    const char* code;
    const char* stage;
};

TEST(Vst3Run, EachFailureNamesItsCodeAndStageAndUndoesNothing) {
    // The cases follow the order of the run. Class id and output path are both judged in the
    // factory stage, so a wrong option is reported before any component is created. A controller
    // that fails to initialise still counts as controller_create, because it has no stage of its
    // own.
    const FailureCase cases[] = {
        {"InitDll false", [](Vst3RunHarness& h) { h.init_result = false; }, "init_failed",
         "module_load"},
        {"no factory export", [](Vst3RunHarness& h) { h.has_get_factory = false; }, "not_vst3",
         "factory"},
        {"null factory", [](Vst3RunHarness& h) { h.factory_null = true; }, "factory_failed",
         "factory"},
        {"class id in lower case",
         [](Vst3RunHarness& h) { h.options[u"--class-id"] = u"51a1c0de00014e5f8a7b000000000001"; },
         "class_not_found", "factory"},
        {"no class id", [](Vst3RunHarness& h) { h.options.erase(u"--class-id"); },
         "class_not_found", "factory"},
        {"output exists", [](Vst3RunHarness& h) { h.files.kinds[output_path] = PathKind::file; },
         "invalid_output", "factory"},
        {"relative output", [](Vst3RunHarness& h) { h.options[u"--output"] = u"editor.png"; },
         "invalid_output", "factory"},
        {"component refused", [](Vst3RunHarness& h) { h.component_creatable = false; },
         "component_failed", "component_create"},
        {"component init", [](Vst3RunHarness& h) { h.component_script.initialize = kResultFalse; },
         "component_init_failed", "component_initialize"},
        {"no controller class",
         [](Vst3RunHarness& h) { h.component_script.controller_class = kResultFalse; },
         "no_controller", "controller_create"},
        {"controller refused", [](Vst3RunHarness& h) { h.controller_creatable = false; },
         "controller_failed", "controller_create"},
        {"controller init", [](Vst3RunHarness& h) { h.controller_initialize = kInvalidArgument; },
         "controller_init_failed", "controller_create"},
        {"no view", [](Vst3RunHarness& h) { h.view_present = false; }, "no_editor", "view_create"},
        {"no HWND", [](Vst3RunHarness& h) { h.view_script.platform_supported = kResultFalse; },
         "no_editor", "view_create"},
        {"no window", [](Vst3RunHarness& h) { h.window_fails = true; }, "window_failed",
         "view_attach"},
        {"attach refused", [](Vst3RunHarness& h) { h.view_script.attached = kResultFalse; },
         "attach_failed", "view_attached"},
    };
    for (const FailureCase& failure : cases) {
        // A fresh harness for each case keeps one broken part from affecting the next.
        Vst3RunHarness h;
        failure.script(h);
        EXPECT_EQ(h.run(true), failure.code) << failure.name;
        EXPECT_EQ(h.stages.current_stage, failure.stage) << failure.name;
        // A failed run leaves the result text empty, so the listing it had already gathered cannot
        // be taken for a success.
        EXPECT_TRUE(h.result_text.empty()) << failure.name;
        // After a failure the run makes no clean-up calls into the plug-in or the platform. In the
        // last case even the window, which already exists, is left standing.
        for (const char* undone : {"view.removed", "component.terminate", "controller.terminate",
                                   "factory.release", "ExitDll", "module.free", "window.destroy"}) {
            EXPECT_FALSE(h.logged(undone)) << failure.name << ": " << undone;
        }
    }
}

// The host context is never freed, and a plug-in thread may still ask its frame to resize the
// editor after a failed run has gone up and taken its platform object with it.
TEST(Vst3Run, FrameStillResizesTheEditorAfterAFailedRunAndItsPlatformAreGone) {
    // Declared first so that it is destroyed last: the sizer and the fake objects kept below go on
    // writing to it after the harness is gone.
    CallLog log;
    auto harness = std::make_unique<Vst3RunHarness>(log);
    // Attaching comes after the frame has been set, so this failure leaves the view with a live
    // frame pointer. Without teardown nothing sets it back to null.
    harness->view_script.attached = kResultFalse;
    ASSERT_EQ(harness->run(true), "attach_failed");
    // The plug-in's objects stay, as a plug-in whose thread still runs would keep them.
    const std::unique_ptr<FakeController> controller = std::move(harness->controller);
    const std::unique_ptr<FakeComponent> component = std::move(harness->component);
    // Destroys the platform that made the sizer. The sizer itself belongs to the host context and
    // must go on working without it.
    harness.reset();

    IPlugFrame* frame = controller->view_.frame_;
    ASSERT_NE(frame, nullptr);
    // Drops the calls of the run so that the comparison sees only the late resize.
    log.clear();
    ViewRect size{0, 0, 400, 300};
    EXPECT_EQ(frame->resizeView(&controller->view_, &size), kResultOk);
    // The window is resized before the view is told, the same order as in a normal run.
    EXPECT_EQ(log, (CallLog{"window.size 400x300", "view.onSize 400x300"}));
}

TEST(Vst3Run, FailingOutputExistenceTestIsNoFailureCode) {
    Vst3RunHarness h;
    // Makes the existence test on the output path throw instead of answering. The run must not
    // turn that into invalid_output, because it does not know whether the file exists.
    h.files.failing.insert(output_path);
    EXPECT_THROW(h.run(true), FileSystemError);
}

} // namespace
} // namespace quillarby::plugin_host
