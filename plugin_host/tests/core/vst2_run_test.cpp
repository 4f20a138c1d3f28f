/*
 * Runs run_vst2_module and the host callback against a fake module made of a global record, an
 * entry function and a dispatcher. The fixture points fake_vst2 at its own record, the fake
 * platform returns fake_entry as the export, and the dispatcher logs lifecycle and editor calls as
 * text, so tests can compare their order. Stages gather in the inherited recorder, and run turns a
 * Failure into a string. The host state outlives a single test, so tests reset the parts they
 * depend on.
 */
#include "failure.h"
#include "fakes.h"
#include "vst2_classes.h"
#include "vst2_host.h"
#include "vst2_run.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace quillarby::plugin_host {
namespace {

// A VST2 module made of plain functions over one global record, as a real module would be.
struct FakeVst2Module {
    vst2::AEffect effect{};
    bool entry_answers = true;
    vst2::HostCallback host = nullptr;
    // Starts at -2 so that an entry that was not reached differs from the answers 0 and -1 the
    // tests expect.
    std::int32_t current_id_at_entry = -2;
    int entry_calls = 0;
    std::intptr_t category = 0;
    std::string vendor = "Q Audio";
    std::string effect_name = "Verb";
    std::string product = "Verb Product";
    // Names written without a terminating zero fill all 256 bytes.
    bool unterminated_name = false;
    // Id and name of the shell classes in the order they are handed out. shell_next is the cursor;
    // opening the effect does not rewind it, so a test that lists a shell twice resets it.
    std::vector<std::pair<std::uint32_t, std::string>> shell;
    std::size_t shell_next = 0;
    std::uint32_t shell_repeat_until = 0; // answers 1, 2, 3 ... up to this id, then 0
    // Two sets of answers for effEditGetRect, chosen by whether the editor has been opened. An
    // ERect lists top, left, bottom, right, so {0, 0, 240, 320} is 320 wide and 240 high.
    bool rect_before_open = true;
    vst2::ERect before_open{0, 0, 240, 320};
    bool rect_after_open = true;
    vst2::ERect after_open{0, 0, 240, 320};
    // Width and height that the module requests from inside effEditOpen; a width of 0 means no
    // request.
    std::pair<std::int32_t, std::intptr_t> size_asked_in_open{0, 0};
    // Set by effEditOpen and left set by effEditClose. Tests that open the editor in a loop clear
    // it, or the first rectangle query would get the after-open answer.
    void* editor_parent = nullptr;
    std::vector<std::string> calls;
};

// The entry and the dispatcher are plain function pointers without a context argument, so they
// find their record here. It is null outside SetUp and TearDown.
FakeVst2Module* fake_vst2 = nullptr;

void write_name(void* ptr, const std::string& text) {
    auto* out = static_cast<char*>(ptr);
    // Fills the buffer without a zero, so the reader has to stop by length.
    if (fake_vst2->unterminated_name) {
        std::memset(out, 'n', vst2::string_buffer_bytes);
        return;
    }
    // The extra byte is the terminating zero. A 255-byte text plus its zero exactly fills the
    // 256-byte buffer, so longer texts do not fit.
    std::memcpy(out, text.c_str(), text.size() + 1);
}

std::intptr_t fake_dispatcher(vst2::AEffect*, std::int32_t opcode, std::int32_t index,
                              std::intptr_t value, void* ptr, float opt) {
    FakeVst2Module& m = *fake_vst2;
    // Checked before the switch, so it also covers opcodes that fall to the default branch.
    EXPECT_EQ(index, 0);
    switch (opcode) {
    case vst2::effOpen:
        m.calls.push_back("open");
        return 0;
    case vst2::effClose:
        m.calls.push_back("close");
        return 0;
    case vst2::effSetSampleRate:
        m.calls.push_back("sample rate " + std::to_string(static_cast<int>(opt)));
        return 0;
    case vst2::effSetBlockSize:
        m.calls.push_back("block size " + std::to_string(value));
        return 0;
    case vst2::effMainsChanged:
        m.calls.push_back("mains " + std::to_string(value));
        return 0;
    case vst2::effEditGetRect: {
        // The parent pointer doubles as the flag for an open editor.
        const bool opened = m.editor_parent != nullptr;
        const bool answer = opened ? m.rect_after_open : m.rect_before_open;
        *static_cast<vst2::ERect**>(ptr) =
            answer ? (opened ? &m.after_open : &m.before_open) : nullptr;
        m.calls.push_back("get rect");
        // Result and pointer agree: a refused query returns 0 and leaves a null rectangle.
        return answer ? 1 : 0;
    }
    case vst2::effEditOpen:
        m.editor_parent = ptr;
        // The request arrives while the host is still inside effEditOpen, before it asks for the
        // rectangle again. That lets a test see which of the two sizes wins.
        if (m.size_asked_in_open.first != 0) {
            m.host(&m.effect, vst2::audioMasterSizeWindow, m.size_asked_in_open.first,
                   m.size_asked_in_open.second, nullptr, 0.0f);
        }
        m.calls.push_back("edit open");
        return 1;
    case vst2::effEditClose:
        m.calls.push_back("edit close");
        return 0;
    case vst2::effEditIdle:
        m.calls.push_back("idle");
        return 0;
    case vst2::effGetPlugCategory:
        return m.category;
    case vst2::effGetVendorString:
        write_name(ptr, m.vendor);
        return 1;
    case vst2::effGetEffectName:
        write_name(ptr, m.effect_name);
        return 1;
    case vst2::effGetProductString:
        write_name(ptr, m.product);
        return 1;
    case vst2::effShellGetNextPlugin:
        m.calls.push_back("shell next");
        // Generates ids 1, 2, 3 and so on without writing a name. With a limit of 19999, call
        // 20000 computes id 20000, exceeds the limit and answers 0, which ends the list.
        if (m.shell_repeat_until != 0) {
            const auto id = static_cast<std::uint32_t>(m.shell_next++ + 1);
            return id > m.shell_repeat_until ? 0 : id;
        }
        if (m.shell_next >= m.shell.size()) {
            return 0;
        }
        write_name(ptr, m.shell[m.shell_next].second);
        // Casting from the unsigned id keeps 0xFFFFFFFF as 4294967295 where intptr_t has 64 bits,
        // so it is not mistaken for a negative answer.
        return static_cast<std::intptr_t>(m.shell[m.shell_next++].first);
    default:
        return 0;
    }
}

vst2::AEffect* fake_entry(vst2::HostCallback host) {
    ++fake_vst2->entry_calls;
    fake_vst2->host = host;
    // Asks for the current id during the entry, with a null effect because none has been returned
    // yet. The host therefore has to store the class id before it calls the entry.
    fake_vst2->current_id_at_entry =
        static_cast<std::int32_t>(host(nullptr, vst2::audioMasterCurrentId, 0, 0, nullptr, 0.0f));
    return fake_vst2->entry_answers ? &fake_vst2->effect : nullptr;
}

// Stands behind an export that the host should pass over; calling it fails the test.
vst2::AEffect* wrong_entry(vst2::HostCallback) {
    ADD_FAILURE() << "the wrong entry point was called";
    return nullptr;
}

class FakeVst2LoaderPlatform : public LoaderPlatform {
public:
    void* find_export(ModuleHandle, const char* name) override {
        const bool plugin_main = std::strcmp(name, "VSTPluginMain") == 0;
        const bool main = std::strcmp(name, "main") == 0;
        if ((plugin_main && exports_plugin_main) || (main && exports_main)) {
            // With both names exported, VSTPluginMain gives fake_entry and main gives wrong_entry.
            // With main alone, main gives fake_entry.
            const bool chosen = plugin_main || !exports_plugin_main;
            return reinterpret_cast<void*>(chosen ? &fake_entry : &wrong_entry);
        }
        return nullptr;
    }
    WindowHandle create_capture_window(std::uint32_t width, std::uint32_t height) override {
        // Recorded before the range check, so a test can still read a size that was refused.
        window_size = {width, height};
        // Each side has to lie within 24 to 8192, or the run ends with invalid_dimensions.
        require_or_fail(width >= 24 && height >= 24 && width <= 8192 && height <= 8192,
                        "invalid_dimensions");
        return &window_token;
    }
    void show_window_no_activate(WindowHandle) override { fake_vst2->calls.push_back("show"); }
    void set_window_size(WindowHandle, std::int32_t w, std::int32_t h) override {
        resizes.emplace_back(w, h);
    }
    void destroy_window(WindowHandle) override { fake_vst2->calls.push_back("destroy window"); }

    bool exports_plugin_main = true;
    bool exports_main = false;
    // Its address serves as the window handle; the stored number has no part in it.
    int window_token = 0;
    std::pair<std::uint32_t, std::uint32_t> window_size;
    // Sizes applied through set_window_size. The size given at creation goes to window_size
    // instead.
    std::vector<std::pair<std::int32_t, std::int32_t>> resizes;
};

using Sizes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Couples the fake module and platform with LoaderRunRecord, from which the stages, the capture
// hook and the captured window are inherited.
class Vst2Run : public ::testing::Test, protected testing::LoaderRunRecord {
protected:
    void SetUp() override {
        fake_vst2 = &module;
        // Gives the effect a magic, a dispatcher and an editor flag that let both listing and
        // capture succeed. Tests break one of these at a time.
        module.effect.magic = vst2::kEffectMagic;
        module.effect.dispatcher = fake_dispatcher;
        module.effect.flags = vst2::effFlagsHasEditor;
        module.effect.uniqueID = 1234;
        // An id or a size request left by an earlier test would otherwise be answered or applied
        // in this one.
        vst2_host_state().current_class_id = 0;
        vst2_host_state().pending_size = 0;
    }
    void TearDown() override { fake_vst2 = nullptr; }

    std::string run(bool capture, const std::string& class_id = "") {
        // Only Failure becomes text. Other exceptions, such as std::invalid_argument from an empty
        // class id, pass through to the test.
        try {
            return run_vst2_module(platform, &module, capture, class_id, capture_callback(),
                                   stage_recorder());
        } catch (const Failure& failure) {
            return "failure " + failure.code;
        }
    }

    FakeVst2Module module;
    FakeVst2LoaderPlatform platform;
};

const std::vector<std::string> listing_stages = {"component_create", "component_initialize"};

TEST_F(Vst2Run, EntryPointIsVstPluginMainThenMain) {
    EXPECT_EQ(run(false).substr(0, 2), "[{");
    platform.exports_main = true; // both exported: VSTPluginMain wins
    EXPECT_EQ(run(false).substr(0, 2), "[{");
    platform.exports_plugin_main = false;
    EXPECT_EQ(run(false).substr(0, 2), "[{");
    EXPECT_EQ(module.entry_calls, 3);

    platform.exports_main = false;
    // Stages accumulate over runs, so they are cleared before checking that a missing export ends
    // the run before the first stage is recorded.
    stages.clear();
    EXPECT_EQ(run(false), "failure not_vst2");
    EXPECT_TRUE(stages.empty());
}

TEST_F(Vst2Run, ListsThePlainClass) {
    // The signed id is listed as unsigned 32-bit decimal, so -1 becomes 4294967295.
    module.effect.uniqueID = -1;
    EXPECT_EQ(
        run(false),
        R"([{"classId":"4294967295","name":"Verb","vendor":"Q Audio","category":"Fx","version":""}])");
    EXPECT_EQ(stages, listing_stages);
    // A listing opens and closes the effect without setting a sample rate, switching mains on or
    // touching the editor.
    EXPECT_EQ(module.calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(module.current_id_at_entry, 0);

    // Replaces the flags and so drops the editor flag, which a listing does not need. 0x56737450
    // is 1450406992 in decimal.
    module.effect.flags = vst2::effFlagsIsSynth;
    module.effect.uniqueID = 0x56737450;
    EXPECT_EQ(run(false), R"([{"classId":"1450406992","name":"Verb","vendor":"Q Audio",)"
                          R"("category":"Instrument|Synth","version":""}])");
}

TEST_F(Vst2Run, NameFallsBackToTheProductString) {
    // The product string is used when the effect name is empty. When both are empty the class is
    // still listed, with an empty name.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"Verb", "Product", R"("name":"Verb")"},
        {"", "Product", R"("name":"Product")"},
        {"", "", R"("name":"")"},
    };
    for (const auto& [effect_name, product, expected] : cases) {
        module.effect_name = effect_name;
        module.product = product;
        EXPECT_NE(run(false).find(expected), std::string::npos) << expected;
    }
}

TEST_F(Vst2Run, PluginTextsKeepTheirBytesAndStopAt255) {
    // The bytes e9 and 80 are not valid UTF-8 here. They pass through unchanged, and just the
    // quotes gain a backslash for the JSON.
    const std::string legacy = "Caf\xe9 \x80 \"q\"";
    module.effect_name = legacy;
    module.vendor = std::string(255, 'v');
    const std::string text = run(false);
    EXPECT_NE(text.find("\"name\":\"Caf\xe9 \x80 \\\"q\\\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"vendor\":\"" + std::string(255, 'v') + "\""), std::string::npos);

    module.unterminated_name = true;
    const std::string cut = run(false);
    EXPECT_NE(cut.find("\"name\":\"" + std::string(255, 'n') + "\""), std::string::npos);
    // Together with the match above this pins the cut at exactly 255: a run of 255 n is present
    // and a run of 256 is not.
    EXPECT_EQ(cut.find(std::string(256, 'n')), std::string::npos);
}

TEST(Vst2Text, BufferTextEndsAtFirstZeroOrAfter255Bytes) {
    char buffer[vst2::string_buffer_bytes];
    // With no zero in the buffer the length limit alone ends the text, one byte short of the
    // buffer's size.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(text_from_plugin_buffer(buffer), std::string(255, 'x'));
    buffer[3] = '\0';
    EXPECT_EQ(text_from_plugin_buffer(buffer), "xxx");
    buffer[0] = '\0';
    EXPECT_EQ(text_from_plugin_buffer(buffer), "");
}

TEST_F(Vst2Run, CreationFailures) {
    module.entry_answers = false;
    EXPECT_EQ(run(false), "failure component_failed");
    EXPECT_EQ(stages, std::vector<std::string>{"component_create"});
    module.entry_answers = true;

    module.effect.magic = 0x56737451;
    EXPECT_EQ(run(false), "failure component_failed");
    module.effect.magic = vst2::kEffectMagic;
    module.effect.dispatcher = nullptr;
    EXPECT_EQ(run(false), "failure component_failed");
    // Neither a wrong magic nor a null dispatcher leads to a dispatcher call, so open and close
    // are both absent.
    EXPECT_TRUE(module.calls.empty());
}

TEST_F(Vst2Run, ShellListsEachClassWithoutCreatingIt) {
    module.category = vst2::kPlugCategShell;
    // The synth flag belongs to the shell's own effect; the classes it lists are still reported as
    // Fx.
    module.effect.flags = vst2::effFlagsIsSynth;
    module.shell = {{7, "First"}, {0xFFFFFFFFu, "Second \xe9"}};
    // The expected text is split around \xe9 because a raw string would keep the escape as four
    // characters.
    EXPECT_EQ(run(false), R"([{"classId":"7","name":"First","vendor":"Q Audio","category":"Fx",)"
                          R"("version":""},{"classId":"4294967295","name":"Second )"
                          "\xe9"
                          R"(","vendor":"Q Audio","category":"Fx","version":""}])");
    // One entry call for two classes shows that the listing creates no instance per class.
    EXPECT_EQ(module.entry_calls, 1);
    // Three queries for two classes: the third answers 0 and ends the list.
    EXPECT_EQ(module.calls, (std::vector<std::string>{"open", "shell next", "shell next",
                                                      "shell next", "close"}));
    EXPECT_EQ(stages, listing_stages);

    module.shell.clear();
    module.shell_next = 0;
    // A shell without classes gives an empty list and not a failure.
    EXPECT_EQ(run(false), "[]");
}

TEST_F(Vst2Run, ShellFailures) {
    module.category = vst2::kPlugCategShell;
    // The repeated id 7 is not next to its first use, so comparing neighbours would miss it.
    module.shell = {{7, "First"}, {8, "Second"}, {7, "Again"}};
    EXPECT_EQ(run(false), "failure duplicate_class_id");
    EXPECT_EQ(stages.back(), "component_initialize");
    EXPECT_EQ(module.calls.back(), "shell next"); // no close after a failure

    module.shell.clear();
    module.shell_next = 0;
    module.calls.clear();
    // The largest list that is accepted: 19999 ids plus the closing 0 make 20000 queries.
    module.shell_repeat_until = 19999;
    const std::string all = run(false);
    EXPECT_NE(all.find(R"({"classId":"19999",)"), std::string::npos);
    EXPECT_EQ(std::count(module.calls.begin(), module.calls.end(), "shell next"), 20000);

    module.calls.clear();
    module.shell_next = 0;
    // One id more. Query 20000 now returns an id and not 0, so the run fails without asking again.
    module.shell_repeat_until = 20000;
    EXPECT_EQ(run(false), "failure invalid_class_count");
    EXPECT_EQ(std::count(module.calls.begin(), module.calls.end(), "shell next"), 20000);
}

TEST(Vst2ClassId, ConversionRules) {
    // Leading space and a plus sign are accepted, and the top value is the largest unsigned 32-bit
    // number, 4294967295.
    const std::vector<std::pair<std::string, std::uint32_t>> accepted = {
        {"12", 12}, {" 12", 12}, {"+12", 12}, {"0", 0}, {"4294967295", 4294967295u}};
    for (const auto& [text, value] : accepted) {
        EXPECT_EQ(parse_vst2_class_id(text), value) << text;
    }
    // Trailing text is refused, even a space. -1 is refused too and does not wrap round to
    // 4294967295.
    for (const std::string text : {"4294967296", "12a", "-1", "12 "}) {
        try {
            parse_vst2_class_id(text);
            ADD_FAILURE() << text << " accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code, "invalid_class_id") << text;
        }
    }
    // Text with no number, or one too large for the conversion itself, raises a standard exception
    // instead of a Failure. 4294967296 above still converts and is then refused as too large for
    // an id.
    EXPECT_THROW(parse_vst2_class_id("a"), std::invalid_argument);
    EXPECT_THROW(parse_vst2_class_id(""), std::invalid_argument);
    EXPECT_THROW(parse_vst2_class_id("99999999999999999999"), std::out_of_range);
}

TEST_F(Vst2Run, ClassIdIsParsedBeforeTheEntryAndAnsweredThroughCurrentId) {
    // The stored -1 and the requested 4294967295 are the same 32 bits, so the class matches, and
    // the entry sees the id as -1.
    module.effect.uniqueID = -1;
    EXPECT_EQ(run(true, "4294967295").substr(0, 2), "[{");
    EXPECT_EQ(module.current_id_at_entry, -1);

    module.entry_calls = 0;
    stages.clear();
    EXPECT_EQ(run(true, "12a"), "failure invalid_class_id");
    // Empty callbacks are enough because the parser throws before the entry is called.
    EXPECT_THROW(run_vst2_module(platform, &module, true, "", {}, {}), std::invalid_argument);
    EXPECT_EQ(module.entry_calls, 0);
    EXPECT_TRUE(stages.empty());
}

TEST_F(Vst2Run, CaptureOpensTheEditorRunsTheLoopAndTearsDown) {
    module.category = vst2::kPlugCategShell; // a shell's created class is captured as plain
    // Ticks once inside the capture, which puts idle directly after capture in the call log.
    during_capture = [this](const EditorTick& tick) {
        module.calls.push_back("capture");
        tick();
    };
    EXPECT_EQ(
        run(true, "1234"),
        R"([{"classId":"1234","name":"Verb","vendor":"Q Audio","category":"Fx","version":""}])");
    EXPECT_EQ(stages, (std::vector<std::string>{"component_create", "component_initialize",
                                                "view_create", "view_attached", "teardown"}));
    // The whole order is fixed here: rate and block size before mains 1, one rectangle query
    // before the editor opens and one after, and the window shown after that. Teardown closes the
    // editor before its parent window is destroyed, then switches mains off and closes the effect.
    EXPECT_EQ(module.calls, (std::vector<std::string>{
                                "open", "sample rate 48000", "block size 64", "mains 1", "get rect",
                                "edit open", "get rect", "show", "capture", "idle", "edit close",
                                "destroy window", "mains 0", "close"}));
    EXPECT_EQ(platform.window_size, (std::pair<std::uint32_t, std::uint32_t>{320, 240}));
    EXPECT_EQ(module.editor_parent, &platform.window_token);
    EXPECT_EQ(captured_window, &platform.window_token);
    // The rectangle after opening is the window's own size: applied again by the first tick.
    EXPECT_EQ(platform.resizes, (Sizes{{320, 240}}));
}

TEST_F(Vst2Run, CaptureFailuresBeforeTheWindow) {
    // The effect's id is 1234, so 1235 does not match. This is found after creation, as the last
    // stage shows.
    EXPECT_EQ(run(true, "1235"), "failure class_not_found");
    EXPECT_EQ(stages.back(), "component_initialize");

    // Assigning the synth flag alone removes the editor flag.
    module.effect.flags = vst2::effFlagsIsSynth;
    module.calls.clear();
    EXPECT_EQ(run(true, "1234"), "failure no_editor");
    EXPECT_EQ(stages.back(), "component_initialize");
    // The missing editor is noticed before sample rate, block size or mains are set, and no close
    // follows the failure.
    EXPECT_EQ(module.calls, std::vector<std::string>{"open"});
}

TEST_F(Vst2Run, EditorRectangleBeforeOpening) {
    struct Case {
        bool answer;
        vst2::ERect rect;
        std::pair<std::uint32_t, std::uint32_t> window;
        std::string result;
    };
    // No answer falls back to 800 by 600. {10, 20, 110, 220} gives 220 - 20 = 200 wide and 110 -
    // 10 = 100 high. A right edge of 0 with left at 300 gives -300, which reaches the platform as
    // 4294966996 and is refused there.
    const std::vector<Case> cases = {
        {false, {}, {800, 600}, "[{"},
        {true, {10, 20, 110, 220}, {200, 100}, "[{"},
        {true, {0, 0, 0, 0}, {0, 0}, "failure invalid_dimensions"},
        {true, {0, 300, 240, 0}, {4294966996u, 240}, "failure invalid_dimensions"},
    };
    for (const Case& c : cases) {
        module.rect_before_open = c.answer;
        module.before_open = c.rect;
        // The previous case left the editor marked as open, which would select the after-open
        // rectangle.
        module.editor_parent = nullptr;
        stages.clear();
        // Compares only as many characters as the expectation has: "[{" stands for success, while
        // a failure is matched from its first word through its code.
        EXPECT_EQ(run(true, "1234").substr(0, c.result.size()), c.result);
        EXPECT_EQ(platform.window_size, c.window);
        if (c.result != "[{") {
            EXPECT_EQ(stages.back(), "view_create");
        }
    }
}

TEST_F(Vst2Run, EditorRectangleAfterOpeningIsAppliedByTheFirstTick) {
    struct Case {
        bool answer;
        vst2::ERect rect;
        std::pair<std::int32_t, std::intptr_t> asked_in_open;
        Sizes resizes;
        std::string result;
    };
    // A full rectangle sets the first resize. One that is empty both ways causes none, and without
    // an answer the size asked for in opening stands. A width of 0 or -30 with a height of 100
    // fails.
    const std::vector<Case> cases = {
        {true, {0, 0, 300, 400}, {0, 0}, {{400, 300}}, "[{"},
        {true, {0, 0, 0, 0}, {0, 0}, {}, "[{"},
        {true, {0, 0, 0, 0}, {500, 500}, {}, "[{"}, // replaces the size asked for in opening
        {false, {}, {500, 400}, {{500, 400}}, "[{"},
        {true, {0, 0, 100, 0}, {0, 0}, {}, "failure invalid_dimensions"},
        {true, {0, 0, 100, -30}, {0, 0}, {}, "failure invalid_dimensions"},
    };
    // The second tick shows that a pending size is applied once and then gone.
    during_capture = [](const EditorTick& tick) {
        tick();
        tick();
    };
    for (const Case& c : cases) {
        module.rect_after_open = c.answer;
        module.after_open = c.rect;
        module.size_asked_in_open = c.asked_in_open;
        module.editor_parent = nullptr;
        platform.resizes.clear();
        stages.clear();
        EXPECT_EQ(run(true, "1234").substr(0, c.result.size()), c.result);
        EXPECT_EQ(platform.resizes, c.resizes);
        if (c.result != "[{") {
            EXPECT_EQ(stages.back(), "view_attached"); // the loop itself records "render"
        }
    }
}

TEST_F(Vst2Run, SizeRequestFromAPluginThreadReachesTheNextTick) {
    during_capture = [this](const EditorTick& tick) {
        tick();
        // Joining the thread before the next tick makes sure the request has been stored, so the
        // tick after it has to apply it. The last tick checks that it is not applied again.
        std::thread([this] {
            EXPECT_EQ(module.host(nullptr, vst2::audioMasterSizeWindow, 640, 480, nullptr, 0.0f),
                      1);
        }).join();
        tick();
        tick();
    };
    EXPECT_EQ(run(true, "1234").substr(0, 2), "[{");
    EXPECT_EQ(platform.resizes, (Sizes{{320, 240}, {640, 480}}));
}

std::intptr_t call_host(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                        void* ptr = nullptr) {
    return vst2_host_callback(nullptr, opcode, index, value, ptr, 0.0f);
}

TEST(Vst2HostCallback, AnswerTable) {
    vst2_host_state().current_class_id = 0;
    // The calls pass a null pointer, so the vendor and product queries answer 1 even without a
    // buffer, and a can-do query without text answers 0. Opcodes the host does not handle,
    // including -1 and 1000, answer 0.
    const std::vector<std::pair<std::int32_t, std::intptr_t>> answers = {
        {vst2::audioMasterVersion, 2400},
        {vst2::audioMasterCurrentId, 0},
        {vst2::audioMasterGetSampleRate, 48000},
        {vst2::audioMasterGetBlockSize, 64},
        {vst2::audioMasterGetCurrentProcessLevel, 1},
        {vst2::audioMasterGetVendorString, 1},
        {vst2::audioMasterGetProductString, 1},
        {vst2::audioMasterGetVendorVersion, 1},
        {vst2::audioMasterCanDo, 0},
        {vst2::audioMasterGetLanguage, 1},
        {0, 0},
        {-1, 0},
        {3, 0},
        {39, 0},
        {1000, 0},
    };
    for (const auto& [opcode, answer] : answers) {
        EXPECT_EQ(call_host(opcode), answer) << opcode;
    }
    // The id goes back as a signed 32-bit value, so the highest id reads as -1.
    vst2_host_state().current_class_id = 0xFFFFFFFFu;
    EXPECT_EQ(call_host(vst2::audioMasterCurrentId), -1);
    vst2_host_state().current_class_id = 0;
}

TEST(Vst2HostCallback, NamesAreCopiedWithTheirTerminator) {
    char buffer[vst2::host_string_bytes];
    // Filling the buffer first means the string comparison passes only if the terminator was
    // copied as well.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(call_host(vst2::audioMasterGetVendorString, 0, 0, buffer), 1);
    EXPECT_STREQ(buffer, "Quillarby");
    EXPECT_EQ(call_host(vst2::audioMasterGetProductString, 0, 0, buffer), 1);
    EXPECT_STREQ(buffer, "Quillarby Plugin Host");
}

TEST(Vst2HostCallback, CanDoIsExactAndCaseSensitive) {
    const std::vector<std::pair<std::string, std::intptr_t>> cases = {
        {"sizeWindow", 1},  {"shellCategory", 1}, {"shellCategoryCurID", 1},
        {"SizeWindow", 0},  {"shellcategory", 0}, {"shellCategoryCurId", 0},
        {"sizeWindow ", 0}, {"sendVstEvents", 0}, {"", 0},
    };
    for (const auto& [text, answer] : cases) {
        // The callback takes a non-const pointer, so a writable copy is passed.
        std::string copy = text;
        EXPECT_EQ(call_host(vst2::audioMasterCanDo, 0, 0, copy.data()), answer) << text;
    }
}

TEST(Vst2HostCallback, SizeWindowKeepsOnlyRequestsWithinLimits) {
    Vst2HostState& state = vst2_host_state();
    state.pending_size = 0;
    EXPECT_EQ(call_host(vst2::audioMasterSizeWindow, 8192, 8192), 1);
    EXPECT_EQ(state.pending_size.load(), pack_vst2_size(8192, 8192));
    // One past each limit on each side, then a negative width and a height that does not fit in 32
    // bits.
    const std::vector<std::pair<std::int32_t, std::intptr_t>> refused = {
        {8193, 100}, {100, 8193}, {23, 100}, {100, 23}, {-1, 100}, {100, std::intptr_t{1} << 40}};
    for (const auto& [width, height] : refused) {
        EXPECT_EQ(call_host(vst2::audioMasterSizeWindow, width, height), 0);
        // A refused request leaves the earlier accepted one pending.
        EXPECT_EQ(state.pending_size.load(), pack_vst2_size(8192, 8192));
    }
    EXPECT_EQ(call_host(vst2::audioMasterSizeWindow, 24, 24), 1);
    // The width sits in the upper 32 bits and the height in the lower. Exchanging with 0 takes the
    // request and leaves nothing pending for later tests.
    EXPECT_EQ(state.pending_size.exchange(0), (std::uint64_t{24} << 32) | 24);
}

} // namespace
} // namespace quillarby::plugin_host
