// System-wide hot keys: the accelerator table, letters and punctuation taken at their position
// whatever the layout, presses delivered to the handler, chords without a key code refused, a key
// that someone else holds refused with the previous one kept, another spelling of the registered
// key accepted, and a key the system would not let go kept.

#include "process_probe.h"
#include "virtual_key_table.h"
#include "win32_hotkeys.h"
#include "win32_process.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::windows_host {
namespace {

TEST(VirtualKeyTable, MapsTheAcceleratorTokens) {
    struct Case {
        std::string_view token;
        std::optional<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"KeyA", 'A'},           {"KeyZ", 'Z'},
        {"Digit0", '0'},         {"Digit9", '9'},
        {"Numpad7", VK_NUMPAD7}, {"F1", VK_F1},
        {"F24", VK_F24},         {"Space", VK_SPACE},
        {"ArrowLeft", VK_LEFT},  {"Minus", VK_OEM_MINUS},
        {"Quote", VK_OEM_7},     {"F25", std::nullopt},
        {"F0", std::nullopt},    {"F01", std::nullopt},
        {"Keya", std::nullopt},  {"MediaPlay", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtual_key_of(c.token), c.expected) << c.token;
    }
}

/// A French layout's codes at the positions where it differs from a US one; 0 elsewhere (the
/// table's US code then stands).
std::uint32_t french_layout(std::uint32_t scan_code) {
    switch (scan_code) {
    case 0x10:
        return 'A';
    case 0x1E:
        return 'Q';
    case 0x11:
        return 'Z';
    case 0x2C:
        return 'W';
    case 0x27:
        return 'M';
    default:
        return 0;
    }
}

TEST(VirtualKeyTable, TakesLettersAndPunctuationAtTheirPositionInTheLayout) {
    struct Case {
        std::string_view token;
        std::optional<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"KeyA", 'Q'},           {"KeyQ", 'A'},         {"KeyW", 'Z'}, {"KeyZ", 'W'},
        {"Semicolon", 'M'},      {"KeyR", 'R'},         {"F5", VK_F5}, {"ArrowLeft", VK_LEFT},
        {"Numpad1", VK_NUMPAD1}, {"Foo", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtual_key_of(c.token, french_layout), c.expected) << c.token;
    }
}

std::unique_ptr<Win32Hotkeys> make_hotkeys(ScanCodeLayout layout = current_layout_virtual_key) {
    auto hotkeys = Win32Hotkeys::create(std::move(layout));
    EXPECT_TRUE(hotkeys.has_value()) << hotkeys.error();
    return std::move(*hotkeys);
}

/// The accelerator the shortcut state holds; "" for none.
std::string stored_accelerator(GlobalShortcutState& state) {
    const auto registered = state.lock();
    if (!registered.has_value() || !(**registered).has_value()) {
        return "";
    }
    return (**registered)->normalized_chord;
}

TEST(Win32Hotkeys, APressReachesTheHandlerOfItsChord) {
    const auto hotkeys = make_hotkeys();
    int first = 0;
    int second = 0;
    ASSERT_TRUE(hotkeys->register_hotkey("Control+Alt+Shift+F7", [&](HotkeyEventKind kind) {
        EXPECT_EQ(kind, HotkeyEventKind::Press);
        ++first;
    }));
    ASSERT_TRUE(
        hotkeys->register_hotkey("Control+Alt+Shift+F8", [&](HotkeyEventKind) { ++second; }));
    // The second registration got id 2: the system's message for it.
    SendMessageW(hotkeys->window(), WM_HOTKEY, 2, 0);
    SendMessageW(hotkeys->window(), WM_HOTKEY, 2, 0);
    SendMessageW(hotkeys->window(), WM_HOTKEY, 99, 0); // not ours: nothing
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(hotkeys->unregister_hotkey("Control+Alt+Shift+F8"));
    SendMessageW(hotkeys->window(), WM_HOTKEY, 2, 0);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(hotkeys->unregister_hotkey("Control+Alt+Shift+F8"));
}

/// Whether this thread can take the key itself, that is, no window holds it.
bool key_is_free(UINT modifiers, UINT virtual_key) {
    if (!RegisterHotKey(nullptr, 0x7000, modifiers, virtual_key)) {
        return false;
    }
    UnregisterHotKey(nullptr, 0x7000);
    return true;
}

TEST(Win32Hotkeys, ALetterIsRegisteredAtItsPositionInTheLayoutAndLetGoAfterALayoutSwitch) {
    bool french = true;
    const auto hotkeys = make_hotkeys(
        [&](std::uint32_t scan_code) { return french ? french_layout(scan_code) : 0U; });
    constexpr UINT modifiers = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
    ASSERT_TRUE(hotkeys->register_hotkey("Control+Alt+Shift+KeyA", [](HotkeyEventKind) {}));
    // The key right of Caps Lock, which a French layout calls Q.
    EXPECT_FALSE(key_is_free(modifiers, 'Q'));
    EXPECT_TRUE(key_is_free(modifiers, 'A'));
    // The user switches to a US layout: the registration made is the one let go.
    french = false;
    ASSERT_TRUE(hotkeys->unregister_hotkey("Control+Alt+Shift+KeyA"));
    EXPECT_TRUE(key_is_free(modifiers, 'Q'));
}

TEST(Win32Hotkeys, AChordWithoutAKeyCodeIsRefusedWithTheRegistrationError) {
    const auto hotkeys = make_hotkeys();
    GlobalShortcutState state;
    GlobalShortcutService service(state, *hotkeys, [](HotkeyEventKind) {});
    const Result<> refused = service.set_toggle_shortcut("Control+MediaPlay");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Unable to register global shortcut: unknown key \"MediaPlay\"");
}

TEST(Win32Hotkeys, AKeyHeldElsewhereIsRefusedAndThePreviousOneStays) {
    const auto hotkeys = make_hotkeys();
    GlobalShortcutState state;
    int presses = 0;
    GlobalShortcutService service(state, *hotkeys, [&](HotkeyEventKind) { ++presses; });
    ASSERT_TRUE(service.set_toggle_shortcut("Control+Shift+F9"));

    // Another program holds Control+Alt+F10 until its standard input ends.
    Win32ProcessLauncher launcher;
    auto probe = launcher.open_executable(child_probe_path());
    ASSERT_TRUE(probe) << probe.error();
    auto holder = launcher.spawn(**probe, {{"QUILLARBY_PROBE_ACTION", "hotkey"}});
    ASSERT_TRUE(holder) << holder.error();
    const sidecar::ProcessEvent first = holder->events->next();
    ASSERT_TRUE(std::holds_alternative<sidecar::StandardOutput>(first));
    ASSERT_EQ(trimmed(std::get<sidecar::StandardOutput>(first).bytes), "held");

    const Result<> refused = service.set_toggle_shortcut("Control+Alt+F10");
    holder->child.reset(); // ends its standard input: it lets the key go and exits
    const ProbeRun holder_run = read_to_end(*holder->events);
    EXPECT_EQ(holder_run.exit, (sidecar::ExitRecord{0, std::nullopt}));

    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("Unable to register global shortcut: "))
        << refused.error();
    EXPECT_NE(refused.error().find("(os error 1409)"), std::string::npos) << refused.error();
    EXPECT_EQ(stored_accelerator(state), "Control+Shift+F9");
    // The previous key still works.
    SendMessageW(hotkeys->window(), WM_HOTKEY, 1, 0);
    EXPECT_EQ(presses, 1);
}

TEST(Win32Hotkeys, AnotherSpellingOfTheRegisteredKeyReplacesIt) {
    const auto hotkeys = make_hotkeys();
    GlobalShortcutState state;
    int presses = 0;
    GlobalShortcutService service(state, *hotkeys, [&](HotkeyEventKind) { ++presses; });
    ASSERT_TRUE(service.set_toggle_shortcut("Primary+Alt+Shift+F11"));
    constexpr UINT modifiers = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
    EXPECT_FALSE(key_is_free(modifiers, VK_F11));

    const Result<> replaced = service.set_toggle_shortcut("Ctrl + Alt + Shift + F11");
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(stored_accelerator(state), "Control+Alt+Shift+F11");
    // The one system registration goes on delivering the key.
    EXPECT_FALSE(key_is_free(modifiers, VK_F11));
    SendMessageW(hotkeys->window(), WM_HOTKEY, 1, 0);
    EXPECT_EQ(presses, 1);

    ASSERT_TRUE(service.set_toggle_shortcut(std::nullopt));
    EXPECT_TRUE(key_is_free(modifiers, VK_F11));
}

TEST(Win32Hotkeys, AKeyTheSystemWouldNotLetGoStaysRegistered) {
    const auto hotkeys = make_hotkeys();
    int presses = 0;
    ASSERT_TRUE(
        hotkeys->register_hotkey("Control+Alt+Shift+F12", [&](HotkeyEventKind) { ++presses; }));
    // The system no longer knows the registration, so letting it go fails.
    ASSERT_TRUE(UnregisterHotKey(hotkeys->window(), 1));
    const Result<> refused = hotkeys->unregister_hotkey("Control+Alt+Shift+F12");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("\"Control+Alt+Shift+F12\" cannot be unregistered: "))
        << refused.error();
    // Still ours: its presses arrive, and a second attempt fails the same way.
    SendMessageW(hotkeys->window(), WM_HOTKEY, 1, 0);
    EXPECT_EQ(presses, 1);
    const Result<> again = hotkeys->unregister_hotkey("CommandOrControl+Alt+Shift+F12");
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find("cannot be unregistered"), std::string::npos) << again.error();
}

} // namespace
} // namespace quillarby::desktop::windows_host
