/*
 * Checks loading, listing and editor capture of CLAP modules in process, with plain functions
 * standing in for a plug-in and a fake platform for windows. A run starts at find_export, which
 * fills the function tables of the module that the global `fake` points to; the loader then calls
 * back through those tables. Switches in the module make single steps fail, and plug-in and window
 * calls share one log, so their order can be compared. The last group of tests skips the loader
 * and calls the host callbacks and the editor tick directly. In both groups `fake` must point to a
 * live module before a table is filled or called.
 */
#include "clap_host.h"
#include "clap_run.h"
#include "fakes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace quillarby::plugin_host {
namespace {

using testing::FakeClock;

// A CLAP module made of plain functions over one global record, as a real module would be.
struct FakeModule {
    // The loader receives pointers into these tables, not copies made here, so the module has to
    // outlive the run.
    clap::PluginEntry entry{};
    clap::PluginFactory factory{};
    std::vector<clap::PluginDescriptor> descriptors;
    // Read only while use_count_override is set; it lets the factory report a count that disagrees
    // with the descriptors vector.
    std::uint32_t count_override = 0;
    bool use_count_override = false;
    // The answer switches start out true, so an untouched module loads and opens its editor, and a
    // test turns off just the step it wants to fail.
    bool init_answer = true;
    bool factory_present = true;
    // Counts out-of-range requests too, because the increment comes before the bounds check.
    int descriptor_reads = 0;
    std::vector<std::string> calls;

    clap::Plugin plugin{};
    clap::PluginGui gui{};
    clap::PluginTimerSupport timer_support{};
    // Filled by create_plugin, which is how a test reaches the host callbacks from inside a
    // capture.
    const clap::Host* host = nullptr;
    bool create_plugin_answer = true;
    bool plugin_init_answer = true;
    bool gui_present = true;
    bool api_supported = true;
    bool gui_create_answer = true;
    bool get_size_answer = true;
    bool set_parent_answer = true;
    bool show_answer = true;
    void* parent_window = nullptr;
    std::vector<clap::clap_id> timer_calls;
    int main_thread_calls = 0;
};

// The tables hold C function pointers, which only lambdas without captures convert to. Their state
// therefore has to come through this global.
FakeModule* fake = nullptr;

// Writes the tables in place inside *fake and returns a pointer into it. Repeating the call for a
// second run just assigns the same slots again; the answer switches and logs are left alone.
clap::PluginEntry* make_entry() {
    fake->entry.clap_version = clap::Version{1, 2, 6};
    fake->entry.init = [](const char* path) {
        fake->calls.push_back(std::string("init ") + path);
        return fake->init_answer;
    };
    fake->entry.deinit = [] { fake->calls.push_back("deinit"); };
    fake->entry.get_factory = [](const char* id) -> const void* {
        // The answer depends on the exact factory id, so a loader asking for another text gets
        // null, just as it does when factory_present is off.
        return fake->factory_present && std::strcmp(id, "clap.plugin-factory") == 0 ? &fake->factory
                                                                                    : nullptr;
    };
    fake->factory.get_plugin_count = [](const clap::PluginFactory*) {
        return fake->use_count_override ? fake->count_override
                                        : static_cast<std::uint32_t>(fake->descriptors.size());
    };
    fake->factory.get_plugin_descriptor = [](const clap::PluginFactory*,
                                             std::uint32_t index) -> const clap::PluginDescriptor* {
        ++fake->descriptor_reads;
        // Needed because count_override may promise more descriptors than the vector holds.
        if (index >= fake->descriptors.size()) {
            return nullptr;
        }
        const clap::PluginDescriptor& d = fake->descriptors[index];
        // An entry with neither id nor name stands for a factory that returns a null pointer. With
        // only one of the two missing, the descriptor itself is handed out and the loader has to
        // look at its fields.
        return d.id == nullptr && d.name == nullptr ? nullptr : &d;
    };
    fake->factory.create_plugin = [](const clap::PluginFactory*, const clap::Host* host,
                                     const char* id) -> const clap::Plugin* {
        fake->calls.push_back(std::string("create_plugin ") + id);
        // Stored before the answer is chosen, so the host is recorded even when creation is made
        // to fail.
        fake->host = host;
        return fake->create_plugin_answer ? &fake->plugin : nullptr;
    };
    auto& p = fake->plugin;
    p.init = [](const clap::Plugin*) { return fake->plugin_init_answer; };
    p.destroy = [](const clap::Plugin*) { fake->calls.push_back("plugin destroy"); };
    p.get_extension = [](const clap::Plugin*, const char* id) -> const void* {
        if (std::strcmp(id, "clap.gui") == 0) {
            return fake->gui_present ? &fake->gui : nullptr;
        }
        // Offered without a switch, so on_timer is reachable in all tests that use this plug-in.
        if (std::strcmp(id, "clap.timer-support") == 0) {
            return &fake->timer_support;
        }
        return nullptr;
    };
    p.on_main_thread = [](const clap::Plugin*) { ++fake->main_thread_calls; };
    fake->timer_support.on_timer = [](const clap::Plugin*, clap::clap_id id) {
        fake->timer_calls.push_back(id);
    };
    auto& g = fake->gui;
    g.is_api_supported = [](const clap::Plugin*, const char* api, bool floating) {
        // Accepts only an embedded win32 editor; a floating request is refused even with the right
        // API name.
        return fake->api_supported && std::strcmp(api, "win32") == 0 && !floating;
    };
    g.create = [](const clap::Plugin*, const char*, bool) { return fake->gui_create_answer; };
    // The size is written whatever the answer, so with get_size_answer off the numbers still look
    // valid and only the return value can cause the failure.
    g.get_size = [](const clap::Plugin*, std::uint32_t* w, std::uint32_t* h) {
        *w = 320;
        *h = 240;
        return fake->get_size_answer;
    };
    g.set_parent = [](const clap::Plugin*, const clap::Window* window) {
        // The handle is taken only when the api text names win32; otherwise the null left here
        // makes the parent comparison in the capture test fail.
        fake->parent_window = std::strcmp(window->api, "win32") == 0 ? window->win32 : nullptr;
        return fake->set_parent_answer;
    };
    g.show = [](const clap::Plugin*) { return fake->show_answer; };
    g.hide = [](const clap::Plugin*) {
        fake->calls.push_back("hide");
        return true;
    };
    g.destroy = [](const clap::Plugin*) { fake->calls.push_back("gui destroy"); };
    return &fake->entry;
}

class FakeLoaderPlatform : public LoaderPlatform {
public:
    // Each successful lookup refills the tables, so a module can be run several times within one
    // test.
    void* find_export(ModuleHandle, const char* name) override {
        if (!export_present || std::strcmp(name, "clap_entry") != 0) {
            return nullptr;
        }
        clap::PluginEntry* entry = make_entry();
        // Has to follow make_entry, which writes version 1.2.6 and would overwrite the major
        // number under test.
        entry->clap_version = clap::Version{entry_major, 0, 0};
        return entry;
    }
    WindowHandle create_capture_window(std::uint32_t width, std::uint32_t height) override {
        window_size = {width, height};
        // The address of a member serves as a non-null handle that tests can recognise; nothing
        // reads the int behind it.
        return &window_token;
    }
    void show_window_no_activate(WindowHandle) override { shown = true; }
    void set_window_size(WindowHandle, std::int32_t w, std::int32_t h) override {
        resizes.emplace_back(w, h);
    }
    // Goes to the module's log rather than to a member here, so that window destruction can be
    // ordered against the plug-in's own teardown calls.
    void destroy_window(WindowHandle) override { fake->calls.push_back("destroy_window"); }

    bool export_present = true;
    std::uint32_t entry_major = 1;
    int window_token = 0;
    std::pair<std::uint32_t, std::uint32_t> window_size;
    bool shown = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> resizes;
};

// Feature lists carry no length; the closing nullptr marks their end.
const char* const instrument_features[] = {"instrument", "synthesizer", "stereo", nullptr};
const char* const effect_features[] = {"audio-effect", "reverb", nullptr};
const char* const capital_features[] = {"Instrument", nullptr};

// Stores the pointers as given, so the texts must live as long as the descriptor is used. Fields
// without a parameter keep the null of the value-initialised record.
clap::PluginDescriptor descriptor(const char* id, const char* name, const char* vendor,
                                  const char* version, const char* const* features) {
    clap::PluginDescriptor d{};
    d.clap_version = clap::Version{1, 2, 6};
    d.id = id;
    d.name = name;
    d.vendor = vendor;
    d.version = version;
    d.features = features;
    return d;
}

class ClapRun : public ::testing::Test, protected testing::LoaderRunRecord {
protected:
    void SetUp() override {
        fake = &module;
        module.descriptors = {descriptor("q.synth", "Synth", "Q", "1.0", instrument_features),
                              descriptor("q.verb", "Verb", nullptr, nullptr, effect_features)};
    }
    void TearDown() override { fake = nullptr; }

    // Folds both outcomes into one string: the JSON list on success, or "failure " and the code
    // when a Failure is thrown. Other exception types pass through and fail the test.
    std::string run(bool capture, const std::string& class_id = "") {
        try {
            // The path contains a non-ASCII letter so that its conversion for the plug-in is
            // exercised: U+00E9 has to arrive as the UTF-8 bytes C3 A9.
            return run_clap_module(platform, clock, &module, u"C:\\plugins\\Q\u00e9.clap", capture,
                                   class_id, capture_callback(), stage_recorder());
        } catch (const Failure& failure) {
            return "failure " + failure.code;
        }
    }

    FakeModule module;
    FakeLoaderPlatform platform;
    FakeClock clock;
};

// Null vendor and version texts are expected as empty strings. The category starts with a derived
// part, Instrument|Synth or Fx, followed by the raw features in their own order.
TEST_F(ClapRun, ListsEveryDescriptorInFactoryOrder) {
    EXPECT_EQ(
        run(false),
        R"([{"classId":"q.synth","name":"Synth","vendor":"Q","category":"Instrument|Synth|instrument|synthesizer|stereo","version":"1.0"},)"
        R"({"classId":"q.verb","name":"Verb","vendor":"","category":"Fx|audio-effect|reverb","version":""}])");
    EXPECT_EQ(stages, std::vector<std::string>{"module_initialize"});
    EXPECT_EQ(module.calls,
              (std::vector<std::string>{"init C:\\plugins\\Q\xc3\xa9.clap", "deinit"}));
}

TEST(ClapCategory, FeaturesRule) {
    EXPECT_EQ(clap_category(nullptr), "Fx");
    // Matching is case-sensitive: "Instrument" does not make this an instrument, so it is merely
    // appended after Fx.
    EXPECT_EQ(clap_category(capital_features), "Fx|Instrument");
    std::vector<const char*> many(200, "x");
    many.push_back(nullptr);
    // Of the 200 features only 128 count: "Fx" gives 2 characters and each "|x" gives 2 more, 258
    // in total.
    EXPECT_EQ(clap_category(many.data()).size(), 2 + 128 * 2u);
}

TEST_F(ClapRun, ModuleAndFactoryFailures) {
    platform.export_present = false;
    EXPECT_EQ(run(false), "failure not_clap");
    EXPECT_TRUE(stages.empty());
    platform.export_present = true;

    // Major version 0 is turned down while 1 and 2 are accepted. Only the start of the result is
    // compared, which is enough to tell a list from a failure.
    const std::pair<std::uint32_t, std::string> versions[] = {
        {0, "failure not_clap"}, {1, "[{"}, {2, "[{"}};
    for (const auto& [major, head] : versions) {
        platform.entry_major = major;
        EXPECT_EQ(run(false).substr(0, head.size()), head);
    }
    platform.entry_major = 1;

    module.init_answer = false;
    EXPECT_EQ(run(false), "failure init_failed");
    // Restored first, so that the next failure can come only from the missing factory.
    module.init_answer = true;
    module.factory_present = false;
    EXPECT_EQ(run(false), "failure factory_failed");
}

TEST_F(ClapRun, ClassCountLimit) {
    module.use_count_override = true;
    module.count_override = 20001;
    EXPECT_EQ(run(false), "failure invalid_class_count");
    // No descriptor was requested, so the count is judged before the loop over the classes begins.
    EXPECT_EQ(module.descriptor_reads, 0);

    module.use_count_override = false;
    // Sized once up front: descriptors keep c_str() pointers into these strings, and a growing
    // vector would move the strings and leave those pointers dangling.
    std::vector<std::string> ids(20000);
    module.descriptors.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = "id" + std::to_string(i);
        module.descriptors.push_back(descriptor(ids[i].c_str(), "n", nullptr, nullptr, nullptr));
    }
    const std::string text = run(false);
    EXPECT_EQ(text.substr(0, 2), "[{");
    EXPECT_NE(text.find(R"("classId":"id19999")"), std::string::npos);

    module.descriptors.clear();
    // No classes is a valid answer for a listing, but a capture then has nothing to open, even
    // with an empty class id.
    EXPECT_EQ(run(false), "[]");
    EXPECT_EQ(run(true, ""), "failure class_not_found");
}

TEST_F(ClapRun, BadDescriptorsFailEvenWhenTheRequestedClassIsSound) {
    // Lengths on both sides of the id limit: 2048 characters pass and 2049 fail.
    const std::string id2048(2048, 'a');
    const std::string id2049(2049, 'a');
    module.descriptors.push_back(descriptor(id2048.c_str(), "Long", nullptr, nullptr, nullptr));
    EXPECT_EQ(run(false).substr(0, 1), "[");

    const std::vector<std::pair<clap::PluginDescriptor, std::string>> cases = {
        {descriptor(nullptr, nullptr, nullptr, nullptr, nullptr), "failure invalid_descriptor"},
        {descriptor(nullptr, "name", nullptr, nullptr, nullptr), "failure invalid_descriptor"},
        {descriptor("q.x", nullptr, nullptr, nullptr, nullptr), "failure invalid_descriptor"},
        {descriptor(id2049.c_str(), "Long", nullptr, nullptr, nullptr), "failure invalid_class_id"},
        {descriptor("q.synth", "Again", nullptr, nullptr, nullptr), "failure invalid_class_id"},
    };
    for (const auto& [bad, expected] : cases) {
        // The bad entry sits behind the requested one, so a loader that stopped at the first match
        // would miss it. The last case repeats the id q.synth and must fail as a duplicate.
        module.descriptors = {descriptor("q.synth", "Synth", "Q", "1.0", instrument_features), bad};
        EXPECT_EQ(run(true, "q.synth"), expected);
        EXPECT_EQ(stages.back(), "module_initialize");
    }
}

TEST_F(ClapRun, CaptureOpensTheEditorRunsTheLoopAndTearsDown) {
    // Runs once the editor is open, when module.host is already set. Requests made here are only
    // carried out by the ticks at the end.
    during_capture = [this](const EditorTick& tick) {
        const auto* gui =
            static_cast<const clap::HostGui*>(module.host->get_extension(module.host, "clap.gui"));
        // Two requests before one tick collapse into a single on_main_thread call, and the second
        // tick finds nothing left to do; hence the expected count of 1 and the single resize
        // below.
        module.host->request_callback(module.host);
        module.host->request_callback(module.host);
        EXPECT_TRUE(gui->request_resize(module.host, 400, 300));
        const clap::Host& host = *module.host;
        EXPECT_EQ(host.clap_version.major, 1u);
        EXPECT_EQ(host.clap_version.minor, 2u);
        EXPECT_EQ(host.clap_version.revision, 6u);
        EXPECT_STREQ(host.name, "Quillarby Plugin Host");
        EXPECT_STREQ(host.vendor, "Quillarby");
        EXPECT_STREQ(host.url, "");
        EXPECT_STREQ(host.version, "1.0");
        tick();
        tick();
    };
    const std::string text = run(true, "q.verb");
    EXPECT_EQ(text.substr(0, 2), "[{");
    EXPECT_NE(text.find("q.synth"), std::string::npos); // the whole list, not only the captured
    EXPECT_EQ(stages, (std::vector<std::string>{"module_initialize", "component_create",
                                                "component_initialize", "view_create",
                                                "view_attached", "teardown"}));
    EXPECT_EQ(platform.window_size, (std::pair<std::uint32_t, std::uint32_t>{320, 240}));
    EXPECT_EQ(module.parent_window, &platform.window_token);
    EXPECT_EQ(captured_window, &platform.window_token);
    EXPECT_TRUE(platform.shown);
    EXPECT_EQ(module.main_thread_calls, 1);
    EXPECT_EQ(platform.resizes, (std::vector<std::pair<std::int32_t, std::int32_t>>{{400, 300}}));
    // Teardown runs inside out: the editor goes before its parent window, the window before the
    // plug-in, and deinit comes last because the plug-in's code belongs to the module.
    EXPECT_EQ(module.calls, (std::vector<std::string>{
                                "init C:\\plugins\\Q\xc3\xa9.clap", "create_plugin q.verb", "hide",
                                "gui destroy", "destroy_window", "plugin destroy", "deinit"}));
}

TEST_F(ClapRun, ClosedEditorEndsTheCaptureOnTheNextTick) {
    during_capture = [this](const EditorTick& tick) {
        const auto* gui =
            static_cast<const clap::HostGui*>(module.host->get_extension(module.host, "clap.gui"));
        gui->closed(module.host, false);
        tick();
    };
    EXPECT_EQ(run(true, "q.verb"), "failure editor_closed");
    // This failure is expected to leave the module without a deinit call, unlike a completed
    // capture.
    EXPECT_EQ(std::count(module.calls.begin(), module.calls.end(), "deinit"), 0);
}

TEST_F(ClapRun, CaptureFailureCodesAndStages) {
    struct Case {
        // A pointer to member lets one loop switch off a different answer for each row.
        bool FakeModule::*knob;
        std::string expected;
        std::string stage;
    };
    const Case cases[] = {
        {&FakeModule::create_plugin_answer, "failure component_failed", "component_create"},
        {&FakeModule::plugin_init_answer, "failure component_init_failed", "component_initialize"},
        {&FakeModule::gui_present, "failure no_editor", "component_initialize"},
        {&FakeModule::api_supported, "failure no_editor", "component_initialize"},
        {&FakeModule::gui_create_answer, "failure view_failed", "view_create"},
        {&FakeModule::get_size_answer, "failure invalid_dimensions", "view_create"},
        {&FakeModule::set_parent_answer, "failure attach_failed", "view_attached"},
        {&FakeModule::show_answer, "failure attach_failed", "view_attached"},
    };
    for (const auto& c : cases) {
        module.*c.knob = false;
        // Stages pile up across runs; clearing them keeps back() from reporting a stage of the
        // previous row.
        stages.clear();
        EXPECT_EQ(run(true, "q.synth"), c.expected);
        EXPECT_EQ(stages.back(), c.stage);
        module.*c.knob = true;
    }
    EXPECT_EQ(run(true, "q.none"), "failure class_not_found");
}

// Members are initialised in declaration order, and each needs the one before: state takes the
// clock, host is built from state, and timers is looked up through host.
class ClapHostCallbacks : public ::testing::Test {
public:
    FakeClock clock;
    ClapHostState state{clock};
    clap::Host host = make_clap_host(state);
    const clap::HostTimerSupport* timers =
        static_cast<const clap::HostTimerSupport*>(clap_get_extension(&host, "clap.timer-support"));
};

TEST_F(ClapHostCallbacks, ExtensionsAndThreadCheck) {
    EXPECT_EQ(clap_get_extension(&host, "clap.audio-ports"), nullptr);
    EXPECT_EQ(clap_get_extension(&host, "clap.GUI"), nullptr);
    EXPECT_EQ(clap_get_extension(&host, nullptr), nullptr);
    const auto* check =
        static_cast<const clap::HostThreadCheck*>(host.get_extension(&host, "clap.thread-check"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->is_main_thread(&host));
    EXPECT_FALSE(check->is_audio_thread(&host));
    EXPECT_FALSE(check->is_main_thread(nullptr));
    // Starts as true so that the final check proves the other thread really wrote false; join
    // makes the result visible before it is read.
    bool other_thread_answer = true;
    std::thread([&] { other_thread_answer = check->is_main_thread(&host); }).join();
    EXPECT_FALSE(other_thread_answer);
}

TEST_F(ClapHostCallbacks, ResizeRequestsWithinSideLimits) {
    const auto* gui = static_cast<const clap::HostGui*>(clap_get_extension(&host, "clap.gui"));
    EXPECT_TRUE(gui->request_resize(&host, 24, 24));
    // Both sides travel in one 64-bit value, 32 bits each: 24 by 24 becomes 0x1800000018, so one
    // atomic load yields a matching pair.
    EXPECT_EQ(state.pending_size.load(), (std::uint64_t{24} << 32) | 24);
    EXPECT_TRUE(gui->request_resize(&host, 8192, 8192));
    // Each pair has one side just outside the range 24 to 8192 and one inside it. The refusals
    // must leave the pending 8192 by 8192 untouched.
    for (const auto& [w, h] : {std::pair{23u, 100u}, {100u, 23u}, {8193u, 100u}, {100u, 8193u}}) {
        EXPECT_FALSE(gui->request_resize(&host, w, h));
    }
    EXPECT_EQ(state.pending_size.load(), (std::uint64_t{8192} << 32) | 8192);
    EXPECT_FALSE(gui->request_resize(nullptr, 100, 100));
    EXPECT_TRUE(gui->request_show(&host));
    EXPECT_FALSE(gui->request_hide(&host));
}

TEST_F(ClapHostCallbacks, TimerRegistration) {
    clap::clap_id id = 0;
    EXPECT_TRUE(timers->register_timer(&host, 0, &id));
    EXPECT_EQ(id, 1u);
    // A period of 0 is raised to 10 ms.
    EXPECT_EQ(state.timers.at(1).period_ms, 10u);
    EXPECT_TRUE(timers->register_timer(&host, 50, &id));
    EXPECT_TRUE(timers->register_timer(&host, 50, &id));
    EXPECT_EQ(id, 3u);
    EXPECT_TRUE(timers->unregister_timer(&host, 2));
    EXPECT_FALSE(timers->unregister_timer(&host, 2));
    // Id 2 is free again, yet the new timer gets 4: ids are not reused, so a stale id cannot hit a
    // newer timer.
    EXPECT_TRUE(timers->register_timer(&host, 50, &id));
    EXPECT_EQ(id, 4u);
    EXPECT_FALSE(timers->register_timer(&host, 50, nullptr));
    EXPECT_FALSE(timers->register_timer(nullptr, 50, &id));

    bool other_thread_register = true;
    bool other_thread_unregister = true;
    std::thread([&] {
        clap::clap_id other = 0;
        other_thread_register = timers->register_timer(&host, 50, &other);
        other_thread_unregister = timers->unregister_timer(&host, 1);
    }).join();
    EXPECT_FALSE(other_thread_register);
    EXPECT_FALSE(other_thread_unregister);
    // Timers 1, 3 and 4 remain; the calls from the other thread neither added nor removed one.
    EXPECT_EQ(state.timers.size(), 3u);

    while (state.timers.size() < max_live_clap_timers) {
        // ASSERT ends the test on a refusal; with EXPECT the size would stop growing and the loop
        // would not end.
        ASSERT_TRUE(timers->register_timer(&host, 50, &id));
    }
    EXPECT_FALSE(timers->register_timer(&host, 50, &id));
}

TEST_F(ClapHostCallbacks, TickFiresDueTimersOncePerPass) {
    FakeModule module;
    fake = &module;
    // No loader runs here, so the plug-in's table has to be filled by hand before the first tick.
    make_entry();
    class NoWindows : public LoaderPlatform {
        void* find_export(ModuleHandle, const char*) override { return nullptr; }
        WindowHandle create_capture_window(std::uint32_t, std::uint32_t) override {
            return nullptr;
        }
        void show_window_no_activate(WindowHandle) override {}
        void set_window_size(WindowHandle, std::int32_t, std::int32_t) override {}
        void destroy_window(WindowHandle) override {}
    } windows;

    clap::clap_id id = 0;
    ASSERT_TRUE(timers->register_timer(&host, 100, &id));
    // One millisecond short of the period must not fire; the tick at exactly 100 ms must.
    clock.advance_ms(99);
    clap_editor_tick(state, module.plugin, nullptr, windows);
    EXPECT_TRUE(module.timer_calls.empty());
    clock.advance_ms(1);
    clap_editor_tick(state, module.plugin, nullptr, windows);
    EXPECT_EQ(module.timer_calls, std::vector<clap::clap_id>{1});
    clock.advance_ms(350); // a late pass fires once and does not catch up
    clap_editor_tick(state, module.plugin, nullptr, windows);
    clap_editor_tick(state, module.plugin, nullptr, windows);
    EXPECT_EQ(module.timer_calls, (std::vector<clap::clap_id>{1, 1}));

    // A timer removed by an earlier on_timer of the same pass is skipped.
    module.timer_calls.clear();
    ASSERT_TRUE(timers->register_timer(&host, 100, &id)); // id 2
    // The replacement on_timer cannot capture `this`, but a static local can be used without a
    // capture.
    static ClapHostCallbacks* self = nullptr;
    self = this;
    module.timer_support.on_timer = [](const clap::Plugin*, clap::clap_id timer) {
        fake->timer_calls.push_back(timer);
        // Changes the timer table while the tick is still working through it. Both timers are due,
        // 1 runs first and removes 2, so only 1 may be logged.
        self->timers->unregister_timer(&self->host, 2);
    };
    clock.advance_ms(100);
    clap_editor_tick(state, module.plugin, nullptr, windows);
    EXPECT_EQ(module.timer_calls, std::vector<clap::clap_id>{1});
    // This fixture has no TearDown, and the module is a local about to go out of scope.
    fake = nullptr;
}

} // namespace
} // namespace quillarby::plugin_host
