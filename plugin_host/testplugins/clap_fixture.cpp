// CLAP test plug-in. One module with four classes whose editors behave differently:
//   quillarby.test.still     a fixed picture (quadrants and a centre square)
//   quillarby.test.animated  the fixed picture plus a meter that moves on every host timer
//   quillarby.test.flat      one flat grey
//   quillarby.test.dialog    the fixed picture, and a top-level window of its own when shown
//   quillarby.test.restless  the fixed picture with its right half changing colour at every
//                            print, so that no grab agrees with the one before
// Built a second time with QUILLARBY_FIXTURE_HANG_ON_INIT, its entry's init never returns, and a
// third time with QUILLARBY_FIXTURE_FREEZE_ON_TIMER, the animated editor's first host timer never
// returns (the host drives timers only while it captures).
//
// Each editor paints in its own child window (what Windows captures) and also answers
// WM_PRINTCLIENT on the host's capture window (what wine's PrintWindow captures).

#include "clap_fixture_abi.h"
#include "fixture_editor.h"

#include <cstring>
#include <windows.h>

namespace {

namespace clap = quillarby::testplugins::clap_abi;
using namespace quillarby::testplugins;

// The period asked of the host; the actual rate depends on when the host calls on_timer.
constexpr std::uint32_t meter_timer_period_ms = 50;

// Chosen by class id in factory_create, then read when painting, when creating the editor and when
// showing it.
enum class Mode { still, animated, flat, dialog, restless };

struct Editor {
    Mode mode = Mode::still;
    const clap::HostRecord* host = nullptr;
    EditorWindows windows;
    std::uint32_t timer_id = 0;
    // Tells whether timer_id is valid; the id alone cannot, since its default of 0 might also be
    // an id the host hands out.
    bool timer_registered = false;
    // Ticks advance with the host timer and prints with each WM_PRINTCLIENT on the host's window,
    // so the two ways of capturing have separate phases.
    unsigned ticks = 0;
    unsigned prints = 0;
};

// The one state shared by the plug-in functions and window procedures, which ignore the plug-in
// record they are given. Hence only one instance can be live at a time, and with no lock, the
// calls must come on one thread.
Editor editor;

// The picture; the wine test's checker knows the same layout. `phase` picks the restless
// editor's colour: prints of the capture window under wine, timer ticks in the child window.
void paint_editor(HDC dc, unsigned phase) {
    if (editor.mode == Mode::flat) {
        paint_flat_picture(dc);
        return;
    }
    paint_fixed_picture(dc);
    if (editor.mode == Mode::restless) {
        static const COLORREF palette[] = {RGB(250, 250, 250), RGB(10, 10, 120), RGB(250, 120, 0),
                                           RGB(0, 120, 60),    RGB(120, 0, 120), RGB(0, 200, 220),
                                           RGB(90, 60, 30)};
        // Covers the right half, including that side of the centre square. Neighbouring palette
        // entries differ, also from last to first, so consecutive phases never match: phase 6
        // takes entry 6 and phase 7 entry 0. The divisor must equal the palette's length.
        fill(dc, 160, 0, 320, 240, palette[phase % 7]);
    }
    if (editor.mode == Mode::animated) {
        // The bar's left edge is 20 + (ticks * 13) % 260: tick 1 gives 33, tick 19 gives 267, and
        // tick 20 is back at 20.
        paint_meter(dc, editor.ticks);
    }
}

// Serves both the child window and the dialog, which are made from the same window class.
LRESULT CALLBACK child_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        const HDC dc = BeginPaint(window, &paint);
        paint_editor(dc, editor.ticks);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_PRINTCLIENT) {
        paint_editor(reinterpret_cast<HDC>(wparam), editor.ticks);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK parent_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PRINTCLIENT) {
        // Counting before painting gives every print a new phase, starting at 1. The message is
        // not passed on, so the host's own procedure cannot draw over the picture.
        paint_editor(reinterpret_cast<HDC>(wparam), ++editor.prints);
        return 0;
    }
    // A procedure saved from SetWindowLongPtrW may be a special handle rather than a plain
    // address, so it has to go through CallWindowProcW.
    return CallWindowProcW(editor.windows.parent_proc, window, message, wparam, lparam);
}

HINSTANCE module_instance() {
    // The address of a static object here leads to this DLL, not to the host program, so the class
    // and windows belong to the plug-in.
    return module_of(&editor);
}

// Null when the host does not offer timers; gui_create checks for that, and gui_destroy asks only
// after a successful registration.
const clap::HostTimerTable* host_timers() {
    return static_cast<const clap::HostTimerTable*>(
        editor.host->get_extension(editor.host, clap::timer_support_id));
}

// --- gui extension ---

bool gui_is_api_supported(const clap::PluginRecord*, const char* api, bool is_floating) {
    return api != nullptr && std::strcmp(api, clap::win32_api) == 0 && !is_floating;
}

bool gui_get_preferred_api(const clap::PluginRecord*, const char** api, bool* is_floating) {
    *api = clap::win32_api;
    *is_floating = false;
    return true;
}

// Prepares the window class and timer only; the child window follows in gui_set_parent. A host
// without timers still gets an editor, whose picture then stays at tick 0.
bool gui_create(const clap::PluginRecord*, const char* api, bool is_floating) {
    if (!gui_is_api_supported(nullptr, api, is_floating)) {
        return false;
    }
    register_window_class(module_instance(), L"QuillarbyTestEditor", child_proc);
    if (editor.mode == Mode::animated || editor.mode == Mode::restless) {
        const auto* timers = host_timers();
        editor.timer_registered =
            timers != nullptr &&
            timers->register_timer(editor.host, meter_timer_period_ms, &editor.timer_id);
    }
    return true;
}

void gui_destroy(const clap::PluginRecord*) {
    // Clearing the flag makes a second call harmless and lets on_timer ignore a late tick.
    if (editor.timer_registered) {
        host_timers()->unregister_timer(editor.host, editor.timer_id);
        editor.timer_registered = false;
    }
    // Puts the host's window procedure back, so that the host's window no longer calls into this
    // module.
    editor.windows.detach();
}

bool gui_set_scale(const clap::PluginRecord*, double) {
    return false;
}

bool gui_get_size(const clap::PluginRecord*, std::uint32_t* width, std::uint32_t* height) {
    *width = picture_width;
    *height = picture_height;
    return true;
}

// The editor has one fixed size, so this and the resize functions below all refuse.
bool gui_can_resize(const clap::PluginRecord*) {
    return false;
}

bool gui_get_resize_hints(const clap::PluginRecord*, clap::ResizeHintsRecord*) {
    return false;
}

bool gui_adjust_size(const clap::PluginRecord*, std::uint32_t*, std::uint32_t*) {
    return false;
}

bool gui_set_size(const clap::PluginRecord*, std::uint32_t, std::uint32_t) {
    return false;
}

bool gui_set_parent(const clap::PluginRecord*, const clap::WindowRecord* window) {
    if (window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, clap::win32_api) != 0) {
        return false;
    }
    // Succeeds only if the child window was made and the host's window subclassed; from then on
    // parent_subclass_proc sees the host window's messages first.
    return editor.windows.attach(static_cast<HWND>(window->handle), module_instance(),
                                 L"QuillarbyTestEditor", picture_width, picture_height,
                                 parent_subclass_proc);
}

bool gui_set_transient(const clap::PluginRecord*, const clap::WindowRecord*) {
    return false;
}

void gui_suggest_title(const clap::PluginRecord*, const char*) {}

bool gui_show(const clap::PluginRecord*) {
    // The child window is created visible, so only the dialog is left to open. The null check
    // keeps a repeated show from opening a second one.
    if (editor.mode == Mode::dialog && editor.windows.dialog == nullptr) {
        editor.windows.open_dialog(module_instance(), L"QuillarbyTestEditor");
    }
    return true;
}

bool gui_hide(const clap::PluginRecord*) {
    return true;
}

// Filled by position, so the order must follow PluginGuiTable. Several slots share a signature,
// and swapping those, such as show and hide, would still compile.
const clap::PluginGuiTable gui_extension{
    gui_is_api_supported,
    gui_get_preferred_api,
    gui_create,
    gui_destroy,
    gui_set_scale,
    gui_get_size,
    gui_can_resize,
    gui_get_resize_hints,
    gui_adjust_size,
    gui_set_size,
    gui_set_parent,
    gui_set_transient,
    gui_suggest_title,
    gui_show,
    gui_hide,
};

// --- timer extension ---

void on_timer(const clap::PluginRecord*, std::uint32_t timer_id) {
    if (editor.timer_registered && timer_id == editor.timer_id) {
#ifdef QUILLARBY_FIXTURE_FREEZE_ON_TIMER
        // Blocks the host's calling thread inside the callback, before the tick is counted.
        Sleep(INFINITE);
#endif
        ++editor.ticks;
        // A tick may arrive before gui_set_parent has made the child. No background erase is
        // requested, as the picture repaints the whole area.
        if (editor.windows.child != nullptr) {
            InvalidateRect(editor.windows.child, nullptr, FALSE);
        }
    }
}

const clap::PluginTimerTable timer_extension{on_timer};

// --- plug-in ---

bool plugin_init(const clap::PluginRecord*) {
    return true;
}
void plugin_destroy(const clap::PluginRecord*) {
    // Only forgets the state: it closes no window and stops no timer, so gui_destroy has to come
    // first.
    editor = Editor{};
}
bool plugin_activate(const clap::PluginRecord*, double, std::uint32_t, std::uint32_t) {
    // Activation is refused: the plug-in exists for its editor and handles no audio.
    return false;
}
// Fills the four slots that need no action: deactivate, stop_processing, reset and on_main_thread.
void plugin_nothing(const clap::PluginRecord*) {}
bool plugin_start_processing(const clap::PluginRecord*) {
    return false;
}
std::int32_t plugin_process(const clap::PluginRecord*, const void*) {
    return 0;
}

const void* plugin_get_extension(const clap::PluginRecord*, const char* id) {
    if (std::strcmp(id, clap::gui_id) == 0) {
        return &gui_extension;
    }
    if (std::strcmp(id, clap::timer_support_id) == 0) {
        return &timer_extension;
    }
    return nullptr;
}

// --- factory ---

const char* const effect_features[] = {"audio-effect", "analyzer", nullptr};
const char* const instrument_features[] = {"instrument", "synthesizer", nullptr};
// An empty list is still a valid pointer to a terminator, so a reader can walk it without a null
// check.
const char* const no_features[] = {nullptr};

struct ClassEntry {
    Mode mode;
    clap::DescriptorRecord descriptor;
};

// The three links and the description become empty strings, while a null vendor or version is
// passed through as null.
constexpr clap::DescriptorRecord describe(const char* id, const char* name, const char* vendor,
                                          const char* version, const char* const* features) {
    return {clap::interface_version, id, name, vendor, "", "", "", version, "", features};
}

// The position here is the index the factory reports. Test Flat has null vendor and version, which
// exercises a host's handling of absent texts.
const ClassEntry classes[] = {
    {Mode::still,
     describe("quillarby.test.still", "Test Still", "Quillarby Tests", "1.0.0", effect_features)},
    {Mode::animated, describe("quillarby.test.animated", "Test Animated", "Quillarby Tests",
                              "1.0.0", instrument_features)},
    {Mode::flat, describe("quillarby.test.flat", "Test Flat", nullptr, nullptr, no_features)},
    {Mode::dialog,
     describe("quillarby.test.dialog", "Test Dialog", "Quillarby Tests", "1.0.0", effect_features)},
    {Mode::restless, describe("quillarby.test.restless", "Test Restless", "Quillarby Tests",
                              "1.0.0", effect_features)},
};

// Static storage keeps the returned pointer valid after factory_create; each successful creation
// overwrites it.
clap::PluginRecord plugin_record;

std::uint32_t factory_count(const clap::FactoryRecord*) {
    return sizeof classes / sizeof classes[0];
}

const clap::DescriptorRecord* factory_descriptor(const clap::FactoryRecord*, std::uint32_t index) {
    // With five classes, index 4 is the last valid one and 5 yields null.
    return index < factory_count(nullptr) ? &classes[index].descriptor : nullptr;
}

const clap::PluginRecord* factory_create(const clap::FactoryRecord*, const clap::HostRecord* host,
                                         const char* id) {
    if (host == nullptr || id == nullptr) {
        return nullptr;
    }
    for (const auto& entry : classes) {
        if (std::strcmp(entry.descriptor.id, id) == 0) {
            // Starts from defaults so that counters and handles of an earlier instance do not
            // carry over. An unknown id never gets here and leaves the state alone.
            editor = Editor{};
            editor.mode = entry.mode;
            editor.host = host;
            plugin_record = clap::PluginRecord{&entry.descriptor,
                                               nullptr,
                                               plugin_init,
                                               plugin_destroy,
                                               plugin_activate,
                                               plugin_nothing,
                                               plugin_start_processing,
                                               plugin_nothing,
                                               plugin_nothing,
                                               plugin_process,
                                               plugin_get_extension,
                                               plugin_nothing};
            return &plugin_record;
        }
    }
    return nullptr;
}

const clap::FactoryRecord factory{factory_count, factory_descriptor, factory_create};

bool entry_init(const char*) {
#ifdef QUILLARBY_FIXTURE_HANG_ON_INIT
    // Keeps the host's init call from returning, which gives a host's time limit something to act
    // on.
    Sleep(INFINITE);
#endif
    return true;
}

void entry_deinit() {}

const void* entry_get_factory(const char* id) {
    return id != nullptr && std::strcmp(id, clap::factory_id) == 0 ? &factory : nullptr;
}

} // namespace

// The C linkage gives the constant external linkage and an undecorated name, so the host can look
// it up as "clap_entry".
extern "C" __declspec(dllexport) const clap::EntryRecord clap_entry{
    clap::interface_version, entry_init, entry_deinit, entry_get_factory};
