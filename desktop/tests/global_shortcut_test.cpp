#include "accelerator.h"
#include "fakes.h"
#include "global_shortcut.h"

#include <gtest/gtest.h>
#include <set>

namespace quillarby::desktop {
namespace {

using testing::FakeWindow;
using testing::FakeWindows;

/// Keeps the registered accelerators; refuses what the test names, as a platform would.
class FakeHotkeys final : public HotkeyBackend {
public:
    std::set<std::string> registered;
    std::map<std::string, std::string> refuse_register;
    std::map<std::string, std::string> refuse_unregister;
    std::vector<std::string> calls;
    std::map<std::string, HotkeyHandler> handlers;

    Result<> register_hotkey(const std::string& accelerator, HotkeyHandler handler) override {
        calls.push_back("register " + accelerator);
        if (auto refused = refuse_register.find(accelerator); refused != refuse_register.end()) {
            return failure(refused->second);
        }
        if (!registered.insert(accelerator).second) {
            return failure("already registered");
        }
        handlers[accelerator] = std::move(handler);
        return {};
    }
    Result<> unregister_hotkey(const std::string& accelerator) override {
        calls.push_back("unregister " + accelerator);
        if (auto refused = refuse_unregister.find(accelerator);
            refused != refuse_unregister.end()) {
            return failure(refused->second);
        }
        if (registered.erase(accelerator) == 0) {
            return failure("not registered");
        }
        handlers.erase(accelerator);
        return {};
    }
};

class GlobalShortcut : public ::testing::Test {
protected:
    Result<> set(std::optional<std::string> chord) {
        return set_toggle_shortcut(state, hotkeys, chord, [](HotkeyEventKind) {});
    }
    std::optional<RegisteredShortcut> stored() { return **state.lock(); }

    GlobalShortcutState state;
    FakeHotkeys hotkeys;
};

struct NormaliseCase {
    const char* chord;
    const char* accelerator;
};

class NormaliseChord : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseChord, RenamesAndTrimsPieces) {
    const auto normalized = normalize_toggle_chord(std::string(GetParam().chord));
    ASSERT_TRUE(normalized.has_value()) << normalized.error();
    ASSERT_TRUE(normalized->has_value());
    EXPECT_EQ(**normalized, GetParam().accelerator);
}

INSTANTIATE_TEST_SUITE_P(Chords, NormaliseChord,
                         ::testing::Values(NormaliseCase{"Primary+Shift+KeyR",
                                                         "CommandOrControl+Shift+KeyR"},
                                           NormaliseCase{"Ctrl + Alt + KeyK", "Control+Alt+KeyK"},
                                           NormaliseCase{"Meta+KeyJ", "Super+KeyJ"},
                                           NormaliseCase{"ctrl+KeyJ", "ctrl+KeyJ"},
                                           NormaliseCase{"Shift++KeyA+", "Shift+KeyA"},
                                           NormaliseCase{"\tAlt+\nF5 ", "Alt+F5"}));

TEST(NormaliseChordBlank, SeparatorsOnlyFailAndBlankMeansNone) {
    for (const char* separators : {"+", "++", " + "}) {
        const auto normalized = normalize_toggle_chord(std::string(separators));
        ASSERT_FALSE(normalized.has_value()) << separators;
        EXPECT_EQ(normalized.error(), kEmptyShortcutError);
    }
    for (const std::optional<std::string>& none :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("   ")}) {
        const auto normalized = normalize_toggle_chord(none);
        ASSERT_TRUE(normalized.has_value());
        EXPECT_FALSE(normalized->has_value());
    }
}

TEST_F(GlobalShortcut, RegistersAndStoresTheRequestedText) {
    ASSERT_TRUE(set(" Primary + Shift+KeyR"));
    EXPECT_EQ(hotkeys.registered, std::set<std::string>{"CommandOrControl+Shift+KeyR"});
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->requested_chord, " Primary + Shift+KeyR");
    EXPECT_EQ(stored()->normalized_chord, "CommandOrControl+Shift+KeyR");
}

TEST_F(GlobalShortcut, ReplacesNewFirstThenRemovesOld) {
    ASSERT_TRUE(set("Primary+Shift+KeyR"));
    hotkeys.calls.clear();
    ASSERT_TRUE(set("Alt+KeyK"));
    EXPECT_EQ(hotkeys.calls, (std::vector<std::string>{"register Alt+KeyK",
                                                       "unregister CommandOrControl+Shift+KeyR"}));
    EXPECT_EQ(hotkeys.registered, std::set<std::string>{"Alt+KeyK"});
    EXPECT_EQ(stored()->requested_chord, "Alt+KeyK");
}

TEST_F(GlobalShortcut, TheSameTextAgainTouchesNothing) {
    ASSERT_TRUE(set("Alt+KeyK"));
    hotkeys.calls.clear();
    ASSERT_TRUE(set("Alt+KeyK"));
    EXPECT_TRUE(hotkeys.calls.empty());
}

TEST_F(GlobalShortcut, SameAcceleratorOtherSpacingOnlyUpdatesTheText) {
    ASSERT_TRUE(set("Ctrl+Alt+KeyK"));
    hotkeys.calls.clear();
    ASSERT_TRUE(set("Ctrl + Alt + KeyK"));
    EXPECT_TRUE(hotkeys.calls.empty());
    EXPECT_EQ(hotkeys.registered, std::set<std::string>{"Control+Alt+KeyK"});
    EXPECT_EQ(stored()->requested_chord, "Ctrl + Alt + KeyK");
    EXPECT_EQ(stored()->normalized_chord, "Control+Alt+KeyK");
}

TEST_F(GlobalShortcut, BlankRemovesTheHotKeyAndNothingStoredIsNoChange) {
    ASSERT_TRUE(set("   "));
    EXPECT_TRUE(hotkeys.calls.empty());
    ASSERT_TRUE(set("Alt+KeyK"));
    ASSERT_TRUE(set(std::string("")));
    EXPECT_TRUE(hotkeys.registered.empty());
    EXPECT_FALSE(stored());
}

TEST_F(GlobalShortcut, RefusedRegistrationKeepsThePreviousHotKey) {
    ASSERT_TRUE(set("Primary+Shift+KeyR"));
    hotkeys.refuse_register["Alt+KeyK"] = "held by another program";
    const auto result = set("Alt+KeyK");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Unable to register global shortcut: held by another program");
    EXPECT_EQ(hotkeys.registered, std::set<std::string>{"CommandOrControl+Shift+KeyR"});
    EXPECT_EQ(stored()->requested_chord, "Primary+Shift+KeyR");
}

TEST_F(GlobalShortcut, FailedUnregistrationTakesTheNewOneBackAndKeepsTheOld) {
    ASSERT_TRUE(set("Primary+Shift+KeyR"));
    hotkeys.refuse_unregister["CommandOrControl+Shift+KeyR"] = "busy";
    const auto result = set("Alt+KeyK");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Unable to replace global shortcut: busy");
    EXPECT_EQ(hotkeys.registered, std::set<std::string>{"CommandOrControl+Shift+KeyR"});
    EXPECT_EQ(stored()->requested_chord, "Primary+Shift+KeyR");
}

TEST_F(GlobalShortcut, SeparatorsOnlyFailWithoutTouchingTheLock) {
    ASSERT_TRUE(set("Alt+KeyK"));
    const auto result = set("++");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kEmptyShortcutError);
    EXPECT_EQ(stored()->requested_chord, "Alt+KeyK");
}

TEST_F(GlobalShortcut, PoisonedStateIsReportedNotRegistered) {
    try {
        auto guard = state.lock();
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
    const auto result = set("Alt+KeyK");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kShortcutStateUnavailable);
    EXPECT_TRUE(hotkeys.calls.empty());
}

TEST_F(GlobalShortcut, ServiceRegistersItsHandler) {
    int presses = 0;
    GlobalShortcutService service(state, hotkeys, [&](HotkeyEventKind kind) {
        presses += kind == HotkeyEventKind::Press ? 1 : 0;
    });
    ASSERT_TRUE(service.set_toggle_shortcut(std::string("Alt+KeyK")));
    hotkeys.handlers.at("Alt+KeyK")(HotkeyEventKind::Press);
    hotkeys.handlers.at("Alt+KeyK")(HotkeyEventKind::Release);
    EXPECT_EQ(presses, 1);
}

struct AcceleratorCase {
    const char* accelerator;
    bool control, alt, shift, super;
    const char* key;
};

class ParseAccelerator : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(ParseAccelerator, SplitsModifiersFromTheKey) {
    const auto& c = GetParam();
    const auto chord = parse_accelerator(c.accelerator);
    ASSERT_TRUE(chord.has_value()) << chord.error();
    EXPECT_EQ(chord->control, c.control);
    EXPECT_EQ(chord->alt, c.alt);
    EXPECT_EQ(chord->shift, c.shift);
    EXPECT_EQ(chord->super, c.super);
    EXPECT_EQ(chord->key, c.key);
}

INSTANTIATE_TEST_SUITE_P(
    Accelerators, ParseAccelerator,
    ::testing::Values(AcceleratorCase{"CommandOrControl+Shift+KeyR", true, false, true, false,
                                      "KeyR"},
                      AcceleratorCase{"Control+Alt+KeyK", true, true, false, false, "KeyK"},
                      AcceleratorCase{"Super+KeyJ", false, false, false, true, "KeyJ"},
                      AcceleratorCase{"ctrl+F5", true, false, false, false, "F5"},
                      AcceleratorCase{"ArrowLeft", false, false, false, false, "ArrowLeft"}));

TEST(ParseAcceleratorRefusal, SaysWhyAChordCannotBeAHotKey) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Alt+WheelDown", "mouse-wheel chords cannot be system-wide shortcuts"},
        {"Control+Shift", "the shortcut \"Control+Shift\" has no key"},
        {"KeyA+KeyB", "the shortcut \"KeyA+KeyB\" names more than one key"},
        {"Alt++KeyK", "the shortcut \"Alt++KeyK\" has an empty part"},
    };
    for (const auto& [accelerator, reason] : cases) {
        const auto chord = parse_accelerator(accelerator);
        ASSERT_FALSE(chord.has_value()) << accelerator;
        EXPECT_EQ(chord.error(), reason);
    }
}

class ToggleHandler : public ::testing::Test {
protected:
    void SetUp() override { windows.windows.emplace("main", &main); }
    void fire(HotkeyEventKind kind) {
        on_toggle_shortcut(kind, windows, [&](HostWindow&) { main.calls.push_back("save"); });
    }
    FakeWindow main;
    FakeWindows windows;
};

TEST_F(ToggleHandler, PressHidesAVisibleWindowAfterSavingItsGeometry) {
    main.visible = true;
    fire(HotkeyEventKind::Press);
    EXPECT_EQ(main.calls, (std::vector<std::string>{"save", "hide"}));
}

TEST_F(ToggleHandler, PressShowsAndFocusesAHiddenOrUnknownWindow) {
    for (const std::optional<bool> visible : {std::optional<bool>(false), std::optional<bool>()}) {
        main.calls.clear();
        main.visible = visible;
        fire(HotkeyEventKind::Press);
        EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "set_focus"}));
    }
}

TEST_F(ToggleHandler, ReleaseAndMissingWindowDoNothing) {
    main.visible = true;
    fire(HotkeyEventKind::Release);
    EXPECT_TRUE(main.calls.empty());
    windows.windows.clear();
    fire(HotkeyEventKind::Press);
    EXPECT_TRUE(main.calls.empty());
}

} // namespace
} // namespace quillarby::desktop
