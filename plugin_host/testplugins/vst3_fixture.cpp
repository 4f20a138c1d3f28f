// VST3 test plug-in. It is written against its own statement of the binary interface, apart
// from the host's declarations: interface ids parsed from the text table in vst3_fixture_ids.h,
// and every interface as an explicit table of function pointers in slot order. A slot or id that
// the host gets wrong therefore shows up as a wrong or "unexpected" call in the log.
//
// Audio module classes, each with its own component, and one controller class shared by all:
//   still        the fixed picture (quadrants and a centre square)
//   animated     the fixed picture plus a meter that moves on the editor's own timer
//   flat         one flat grey
//   dialog       the fixed picture, and a top-level window of its own when attached
//   small        an editor of 16 x 16 pixels
//   attach_fails an editor whose attached() refuses
// Every call the host makes is appended as one line to the log file named by the environment
// variable QUILLARBY_VST3_FIXTURE_LOG (else "<module path>.log"). Each editor paints in its own
// child window (what Windows captures) and answers WM_PRINTCLIENT on the host's capture window
// (what wine's PrintWindow captures).
// Built a second time with QUILLARBY_FIXTURE_INIT_FAILS, its InitDll answers false.

#include "fixture_editor.h"
#include "vst3_fixture_ids.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

// Plays the plug-in side of a host load and writes down what the host does with it.
// GetPluginFactory hands out one static factory, which makes components and controllers; a
// controller makes views, and an attached view opens the editor windows. Objects are plain structs
// that begin with pointers to hand-filled function tables, and each function works back from the
// face address it receives to its object. The mode travels from the class entry into the shared
// editor record, then to the next controller and its view, so a component has to be created before
// the controller that shows its picture. The same record holds the open windows, so it serves one
// attached view at a time.
#define FIXTURE_CALL __stdcall

namespace {

using result_t = std::int32_t;
// Success is 0 and the other codes are not, so several results can be joined with a bitwise OR and
// still read 0 only if all succeeded.
constexpr result_t result_ok = 0;
constexpr result_t result_false = 1;
// The value does not fit a signed 32-bit literal, so it is written unsigned and cast; the log
// prints such a code as a negative number, here -2147467262. It is the E_NOINTERFACE code of
// Windows COM.
constexpr result_t no_interface = static_cast<result_t>(0x80004002u);

// --- ids ---

struct Ids {
    // Each id is kept as 16 raw bytes, the form in which a host passes it, so a query is answered
    // by comparing bytes.
    unsigned char unknown[16], factory[16], factory2[16], factory3[16], plugin_base[16],
        component[16], processor[16], controller[16], connection[16], view[16],
        host_application[16], message[16], attribute_list[16];
};

// Looks every id up by name and returns the filled set by value. A new interface needs both a
// field in Ids and a line here, or its id stays all zero and a query for it finds no match.
Ids make_ids() {
    Ids ids{};
    using quillarby_fixture::interface_id;
    interface_id("FUnknown", ids.unknown);
    interface_id("IPluginFactory", ids.factory);
    interface_id("IPluginFactory2", ids.factory2);
    interface_id("IPluginFactory3", ids.factory3);
    interface_id("IPluginBase", ids.plugin_base);
    interface_id("IComponent", ids.component);
    interface_id("IAudioProcessor", ids.processor);
    interface_id("IEditController", ids.controller);
    interface_id("IConnectionPoint", ids.connection);
    interface_id("IPlugView", ids.view);
    interface_id("IHostApplication", ids.host_application);
    interface_id("IMessage", ids.message);
    interface_id("IAttributeList", ids.attribute_list);
    return ids;
}

// Filled while the module loads, before the host can call any export. Its address also serves
// log_path as a location inside this module.
const Ids ids = make_ids();

// A null id matches nothing, so a query with one ends in no_interface. The array reference in the
// signature makes the compiler reject an id that is not exactly 16 bytes long.
bool same(const char* asked, const unsigned char (&id)[16]) {
    return asked != nullptr && std::memcmp(asked, id, 16) == 0;
}

// --- log ---

std::wstring log_path() {
    // Room for 520 wide characters, so that a log path from the environment may be longer than
    // MAX_PATH.
    wchar_t buffer[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(L"QUILLARBY_VST3_FIXTURE_LOG", buffer,
                                                 sizeof buffer / sizeof buffer[0]);
    // The call returns 0 for a variable that is unset or empty. For a value that does not fit it
    // returns the size it needs, which is at least the buffer's size, and leaves no usable text.
    // Both cases go on to the path beside the module.
    if (length > 0 && length < sizeof buffer / sizeof buffer[0]) {
        return buffer;
    }
    // Asks with this module's own handle; a null handle would name the host's executable instead,
    // and the log would land beside that.
    GetModuleFileNameW(quillarby::testplugins::module_of(&ids), buffer, MAX_PATH);
    return std::wstring(buffer) + L".log";
}

// Opens, appends and closes for each line, so the lines written so far are on file even if the
// host crashes in the next call or unloads the module. The path is worked out anew each time. A
// log that cannot be opened drops the line without a sign to the host.
void log_line(const std::string& line) {
    // Append mode keeps the lines of earlier loads, so a test that wants a fresh log has to use a
    // new path or delete the file. Binary mode keeps each line end a single newline byte instead
    // of the pair that text mode writes on Windows.
    FILE* file = _wfopen(log_path().c_str(), L"ab");
    if (file != nullptr) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Makes host text printable in the byte-oriented log. The text must be non-null and end in a zero.
std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) {
        // Works on single UTF-16 units: U+266A becomes one question mark, while a character
        // outside the basic plane, stored as two units, becomes two.
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return out;
}

// --- records, as the fixture states them ---

struct FactoryInfo {
    // The host owns these records and passes their address, so field order and widths are part of
    // the binary interface. Changing one shifts everything after it.
    char vendor[64];
    char url[256];
    char email[128];
    std::int32_t flags;
};
// The basic class record, in 8-bit text. ClassInfo2 starts with the same bytes, which lets one
// function fill the common part of both.
struct ClassInfo {
    char cid[16];
    std::int32_t cardinality;
    char category[32];
    char name[64];
};
struct ClassInfo2 {
    // Embedded as the first member, so factory_get_class_info can write it through its address
    // before the further fields are added.
    ClassInfo base;
    std::uint32_t class_flags;
    char sub_categories[128];
    char vendor[64];
    char version[64];
    char sdk_version[64];
};
// Not an extension of ClassInfo2: name, vendor and the two versions are UTF-16 here, while the
// category and sub-categories stay 8-bit. Field offsets therefore differ from the name onwards,
// and the record is filled separately.
struct ClassInfoW {
    char cid[16];
    std::int32_t cardinality;
    char category[32];
    char16_t name[64];
    std::uint32_t class_flags;
    char sub_categories[128];
    char16_t vendor[64];
    char16_t version[64];
    char16_t sdk_version[64];
};
struct Rect {
    std::int32_t left, top, right, bottom;
};
struct Setup {
    // Three 32-bit fields take 12 bytes and the double needs 8-byte alignment, so 4 bytes of
    // padding follow the block size and the record comes to 24 bytes.
    std::int32_t mode, sample_size, block;
    double rate;
};
// Checked by adding the fields: 64 + 256 + 128 + 4 = 452 for the factory, 16 + 4 + 32 + 64 = 116
// for a class.
static_assert(sizeof(FactoryInfo) == 452 && sizeof(ClassInfo) == 116);
// The second record is 116 + 4 + 128 + 3 x 64 = 440. The Unicode one counts two bytes for each
// wide character: 16 + 4 + 32 + 128 + 4 + 128 + 3 x 128 = 696.
static_assert(sizeof(ClassInfo2) == 440 && sizeof(ClassInfoW) == 696);
static_assert(sizeof(Setup) == 24);

// --- tables of the interfaces the fixture calls on the host ---

#define UNKNOWN_SLOTS                                                                              \
    result_t(FIXTURE_CALL* query)(void* self, const char* iid, void** obj);                        \
    std::uint32_t(FIXTURE_CALL* add_ref)(void* self);                                              \
    std::uint32_t(FIXTURE_CALL* release)(void* self)

// Enough to query or release a host object whose real interface does not matter, since each table
// here opens with the same three slots.
struct UnknownTable {
    UNKNOWN_SLOTS;
};
// Slot positions carry the meaning in all these tables: a call jumps to the n-th pointer, whatever
// the member is called. Slots may be renamed but not reordered, dropped or inserted.
struct HostApplicationTable {
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* get_name)(void* self, char16_t* name);
    result_t(FIXTURE_CALL* create_instance)(void* self, char* cid, char* iid, void** obj);
};
// The host's handler for parameter edits. The controller calls all four of its own slots once, in
// controller_set_component_handler.
struct HandlerTable {
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* begin_edit)(void* self, std::uint32_t id);
    result_t(FIXTURE_CALL* perform_edit)(void* self, std::uint32_t id, double value);
    result_t(FIXTURE_CALL* end_edit)(void* self, std::uint32_t id);
    result_t(FIXTURE_CALL* restart_component)(void* self, std::int32_t flags);
};
// A host stream keeps a cursor between calls: component_get_state writes and moves it, and
// controller_set_component_state reads from wherever the host left it.
struct StreamTable {
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* read)(void* self, void* buffer, std::int32_t bytes, std::int32_t* read);
    result_t(FIXTURE_CALL* write)(void* self, void* buffer, std::int32_t bytes,
                                  std::int32_t* written);
    result_t(FIXTURE_CALL* seek)(void* self, std::int64_t position, std::int32_t mode,
                                 std::int64_t* result);
    result_t(FIXTURE_CALL* tell)(void* self, std::int64_t* position);
};
// Setters and getters for four kinds of value. The component fills one of each kind in
// send_greeting and the controller reads them back in controller_notify, so all eight slots get
// used.
struct AttributesTable {
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* set_int)(void* self, const char* id, std::int64_t value);
    result_t(FIXTURE_CALL* get_int)(void* self, const char* id, std::int64_t* value);
    result_t(FIXTURE_CALL* set_float)(void* self, const char* id, double value);
    result_t(FIXTURE_CALL* get_float)(void* self, const char* id, double* value);
    result_t(FIXTURE_CALL* set_string)(void* self, const char* id, const char16_t* text);
    // The size is given in bytes, not characters: a buffer of 8 wide characters is passed as 16.
    result_t(FIXTURE_CALL* get_string)(void* self, const char* id, char16_t* text,
                                       std::uint32_t bytes);
    result_t(FIXTURE_CALL* set_binary)(void* self, const char* id, const void* data,
                                       std::uint32_t bytes);
    result_t(FIXTURE_CALL* get_binary)(void* self, const char* id, const void** data,
                                       std::uint32_t* bytes);
};
// The attributes pointer comes back as the return value and not through an out parameter, so there
// is no result code to test.
struct MessageTable {
    UNKNOWN_SLOTS;
    const char*(FIXTURE_CALL* get_id)(void* self);
    void(FIXTURE_CALL* set_id)(void* self, const char* id);
    void*(FIXTURE_CALL* get_attributes)(void* self);
};
struct FrameTable {
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* resize_view)(void* self, void* view, Rect* size);
};

// An interface pointer is the address of a field that holds the table's address, so two reads lead
// to the table. The object must be non-null; callers that may hold a null check it first.
template <class Table> const Table& table_of(void* object) {
    return **static_cast<const Table* const*>(object);
}

// --- the fixture's objects ---

enum class Mode { still, animated, flat, dialog, small, attach_fails };

// One row for each class the factory lists. The row's position is the index the host asks for, and
// its id text is what factory_create_instance matches.
struct ClassEntry {
    const char* cid_text;
    const char* category;
    const char* name;
    const char16_t* wide_name; // null: no Unicode record
    const char* sub_categories;
    const char* vendor;
    Mode mode;
};

// Shared by three places that must agree: the controller's row in the class table, the id a
// component names as its controller, and the test in factory_create_instance that picks the
// controller branch.
constexpr const char* controller_cid_text = "51A1C0DE00014E5F8A7B0000000000C0";

// The 8-bit and Unicode names differ, for instance "Still" and "Test Still", so a name shown by
// the host tells which record it read. The flat class has no Unicode name and an empty vendor. The
// controller sits second, between audio classes, so a host has to filter by category and not by
// position. The mode in the controller's row is not read; a controller takes its mode from the
// editor record.
const ClassEntry classes[] = {
    {"51A1C0DE00014E5F8A7B000000000001", "Audio Module Class", "Still", u"Test Still",
     "Fx|Analyzer", "Quillarby Tests", Mode::still},
    {controller_cid_text, "Component Controller Class", "Controller", u"Test Controller", "",
     "Quillarby Tests", Mode::still},
    {"51A1C0DE00014E5F8A7B000000000002", "Audio Module Class", "Animated", u"Test Animated \u266A",
     "Instrument|Synth", "Quillarby Tests", Mode::animated},
    {"51A1C0DE00014E5F8A7B000000000003", "Audio Module Class", "Test Flat", nullptr, "Fx", "",
     Mode::flat},
    {"51A1C0DE00014E5F8A7B000000000004", "Audio Module Class", "Dialog", u"Test Dialog",
     "Fx|Analyzer", "Quillarby Tests", Mode::dialog},
    {"51A1C0DE00014E5F8A7B000000000005", "Audio Module Class", "Small", u"Test Small", "Fx",
     "Quillarby Tests", Mode::small},
    {"51A1C0DE00014E5F8A7B000000000006", "Audio Module Class", "Attach Fails", u"Test Attach Fails",
     "Fx", "Quillarby Tests", Mode::attach_fails},
};
constexpr int class_count = sizeof classes / sizeof classes[0];

// Copies at most width - 1 characters and fills the rest of that span with zeros, but leaves the
// last byte alone. The terminator of a text that fills the field therefore comes from a record the
// host has zeroed.
void copy_text(char* field, std::size_t width, const char* text) {
    std::strncpy(field, text, width - 1);
}

void copy_text(char16_t* field, std::size_t width, const char16_t* text) {
    // Stops one short of the field's end and writes no terminator, so the field has to arrive
    // zeroed. For a width of 64 at most 63 characters are copied.
    for (std::size_t i = 0; i + 1 < width && text[i] != 0; ++i) {
        field[i] = text[i];
    }
}

// A reference-counted object with up to four faces; each face is a table pointer.
template <class Object> Object* from_face(void* face, std::size_t face_offset) {
    // A face's address minus its offset in the struct gives the object. In a 64-bit build the
    // component's faces lie at offsets 0, 8 and 16, so a call through the processor face at
    // address A finds its component at A - 8. A wrong offset here would read and count in the
    // wrong memory.
    return reinterpret_cast<Object*>(static_cast<char*>(face) - face_offset);
}

// Logs the release of one face; at a count of 0 logs `freed_line` and frees the object.
template <class Object>
std::uint32_t count_down(Object* object, const char* face, const char* freed_line) {
    // Logged before the count falls, so the log shows through which face each reference was given
    // back, even when this one frees the object.
    log_line(std::string(face) + ".release");
    // The result is kept in a local because the object may be gone when the function returns it.
    const int left = --object->references;
    if (left == 0) {
        log_line(freed_line);
        delete object;
    }
    return static_cast<std::uint32_t>(left);
}

// --- the editor ---

struct View;

// Window state and picture choice for the whole module. It outlives views and controllers, and
// close_editor puts it back to these defaults.
struct Editor {
    // Does two jobs: after a component is created it holds the mode for the next controller, and
    // after an attach it selects what paint_editor draws.
    Mode mode = Mode::still;
    HWND parent = nullptr;
    HWND child = nullptr;
    HWND dialog = nullptr;
    // The host window's procedure from before the subclassing. Needed both to pass messages on and
    // to restore the window.
    WNDPROC parent_proc = nullptr;
    // Timer ticks since the editor was opened; the meter is drawn from this count.
    unsigned ticks = 0;
};

Editor editor;
constexpr UINT_PTR meter_timer = 1;

// Called for a normal paint, for a print of the child and for a print of the host's window, so
// every route of capture draws from the same state.
void paint_editor(HDC dc) {
    if (editor.mode == Mode::flat) {
        quillarby::testplugins::paint_flat_picture(dc);
        return;
    }
    quillarby::testplugins::paint_fixed_picture(dc);
    // The meter goes on top of the fixed picture, so it has to be painted last.
    if (editor.mode == Mode::animated) {
        quillarby::testplugins::paint_meter(dc, editor.ticks);
    }
}

// Serves the editor's child window and the dialog too, since both are created from the same window
// class.
LRESULT CALLBACK child_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also marks the window's dirty area as painted. Without the pair of calls
        // Windows would send WM_PAINT again and again.
        const HDC dc = BeginPaint(window, &paint);
        paint_editor(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        // For this message wparam carries the caller's device context. It belongs to the caller,
        // so there is no BeginPaint and nothing to release.
        paint_editor(reinterpret_cast<HDC>(wparam));
        return 0;
    case WM_TIMER:
        ++editor.ticks;
        // The count alone changes nothing on screen; this asks for a repaint of the whole window.
        // The last argument leaves the background unerased, since the picture is drawn over the
        // old one.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Stands in front of the host window's own procedure while an editor is open. A print request is
// answered here and does not reach the host's procedure.
LRESULT CALLBACK parent_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PRINTCLIENT) {
        paint_editor(reinterpret_cast<HDC>(wparam));
        return 0;
    }
    // Passes everything else to the procedure that was there before, so the host's window keeps
    // its behaviour. DefWindowProcW in its place would cut the host's own handling off.
    return CallWindowProcW(editor.parent_proc, window, message, wparam, lparam);
}

// Creates the child, takes over the parent's window procedure and adds the timer or dialog that
// the mode asks for. The mode must already be set. Everything created is recorded in the editor
// record, which is what close_editor works from, also after a result of false.
bool open_editor(HWND parent) {
    const HINSTANCE instance = quillarby::testplugins::module_of(&editor);
    WNDCLASSW child_class{};
    child_class.lpfnWndProc = child_proc;
    child_class.hInstance = instance;
    child_class.lpszClassName = L"QuillarbyVst3TestEditor";
    // The result is not checked: from the second open on, the class already exists in this
    // process, the call fails and the registered class is used again.
    RegisterClassW(&child_class);
    editor.parent = parent;
    editor.child =
        CreateWindowExW(0, L"QuillarbyVst3TestEditor", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                        quillarby::testplugins::picture_width,
                        quillarby::testplugins::picture_height, parent, nullptr, instance, nullptr);
    // The call swaps the procedure and returns the old one, which is kept for forwarding and for
    // the restore on close.
    editor.parent_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(parent_subclass_proc)));
    // A timer needs a window that receives it, so nothing is started if the child could not be
    // made. At 50 ms the meter gets about 20 ticks a second.
    if (editor.mode == Mode::animated && editor.child != nullptr) {
        SetTimer(editor.child, meter_timer, 50, nullptr);
    }
    if (editor.mode == Mode::dialog) {
        // Has no parent or owner, so it is a top-level window that does not vanish with the host's
        // window; close_editor has to destroy it by its own handle.
        editor.dialog = CreateWindowExW(0, L"QuillarbyVst3TestEditor", L"Fixture Dialog",
                                        WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 120,
                                        nullptr, nullptr, instance, nullptr);
    }
    // A missing dialog does not count as failure; only the child window and the subclassing
    // decide.
    return editor.child != nullptr && editor.parent_proc != nullptr;
}

// Undoes open_editor from what the record holds. Every handle is tested first, so it may also run
// when nothing was opened or only a part was.
void close_editor() {
    if (editor.parent != nullptr && editor.parent_proc != nullptr) {
        // The parent gets its own procedure back before the record is cleared, because
        // parent_subclass_proc forwards through the saved pointer and would have nowhere to send a
        // message afterwards.
        SetWindowLongPtrW(editor.parent, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(editor.parent_proc));
    }
    if (editor.child != nullptr) {
        // Also called for modes that started no timer; KillTimer then just reports failure, which
        // is ignored.
        KillTimer(editor.child, meter_timer);
        DestroyWindow(editor.child);
    }
    if (editor.dialog != nullptr) {
        DestroyWindow(editor.dialog);
    }
    // Clears the mode as well, back to still. A view attached again sets it afresh from its own
    // copy.
    editor = Editor{};
}

// --- view ---

struct ViewTable {
    // What the host calls on a view. The "unexpected" functions fill slots that the host is not
    // meant to use, so a call that lands one slot off leaves a line in the log.
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* is_platform_type_supported)(void* self, const char* type);
    result_t(FIXTURE_CALL* attached)(void* self, void* parent, const char* type);
    result_t(FIXTURE_CALL* removed)(void* self);
    result_t(FIXTURE_CALL* on_wheel)(void* self, float distance);
    result_t(FIXTURE_CALL* on_key_down)(void* self, char16_t key, std::int16_t code,
                                        std::int16_t modifiers);
    result_t(FIXTURE_CALL* on_key_up)(void* self, char16_t key, std::int16_t code,
                                      std::int16_t modifiers);
    result_t(FIXTURE_CALL* get_size)(void* self, Rect* size);
    result_t(FIXTURE_CALL* on_size)(void* self, Rect* size);
    result_t(FIXTURE_CALL* on_focus)(void* self, std::uint8_t state);
    result_t(FIXTURE_CALL* set_frame)(void* self, void* frame);
    result_t(FIXTURE_CALL* can_resize)(void* self);
    result_t(FIXTURE_CALL* check_size_constraint)(void* self, Rect* size);
};

struct View {
    // Comes first and is the only face: the address of this field is what create_view returns and
    // what the host passes back as self.
    const ViewTable* view_face;
    int references;
    // A copy taken from the controller when the view is made, so a later change to the shared
    // editor record does not alter which picture this view attaches.
    Mode mode;
};

View* as_view(void* self) {
    return from_face<View>(self, offsetof(View, view_face));
}

// Each successful query hands out a new reference, which the caller gives back with release. The
// out pointer is cleared first, so a refused query leaves null in it.
result_t FIXTURE_CALL view_query(void* self, const char* iid, void** obj) {
    *obj = nullptr;
    if (same(iid, ids.view) || same(iid, ids.unknown)) {
        *obj = self;
        ++as_view(self)->references;
        return result_ok;
    }
    return no_interface;
}
std::uint32_t FIXTURE_CALL view_add_ref(void* self) {
    return static_cast<std::uint32_t>(++as_view(self)->references);
}
std::uint32_t FIXTURE_CALL view_release(void* self) {
    return count_down(as_view(self), "view", "view.freed");
}
// Only "HWND" is accepted. The type must be a zero-terminated text, since it goes into the log
// before it is compared.
result_t FIXTURE_CALL view_is_platform_type_supported(void*, const char* type) {
    log_line(std::string("view.isPlatformTypeSupported ") + type);
    return std::strcmp(type, "HWND") == 0 ? result_ok : result_false;
}
result_t FIXTURE_CALL view_attached(void* self, void* parent, const char* type) {
    log_line(std::string("view.attached ") + type);
    // Refuses before any window is made or the host's window touched. The attempt is already
    // logged, so a test can tell a refusal from a call that never came.
    if (as_view(self)->mode == Mode::attach_fails || parent == nullptr) {
        return result_false;
    }
    // Has to come before open_editor, which reads the mode to choose timer and dialog. The record
    // may hold another class's mode by now, or still after an earlier close.
    editor.mode = as_view(self)->mode;
    return open_editor(static_cast<HWND>(parent)) ? result_ok : result_false;
}
result_t FIXTURE_CALL view_removed(void*) {
    log_line("view.removed");
    // Harmless to the host's window after a refused attach: no handles are recorded then, and only
    // the record is reset.
    close_editor();
    return result_ok;
}
result_t FIXTURE_CALL view_on_wheel(void*, float) {
    log_line("unexpected view.onWheel");
    return result_false;
}
// Fills both the key-down and the key-up slot, which have the same signature, so the log does not
// tell the two apart.
result_t FIXTURE_CALL view_on_key(void*, char16_t, std::int16_t, std::int16_t) {
    log_line("unexpected view.onKey");
    return result_false;
}
// Depends only on the view's mode, so the host may ask before it attaches the view. The rectangle
// starts at 0, 0, which makes right and bottom the width and height.
result_t FIXTURE_CALL view_get_size(void* self, Rect* size) {
    log_line("view.getSize");
    const int side = as_view(self)->mode == Mode::small ? 16 : 0;
    *size = side != 0 ? Rect{0, 0, side, side}
                      : Rect{0, 0, quillarby::testplugins::picture_width,
                             quillarby::testplugins::picture_height};
    return result_ok;
}
result_t FIXTURE_CALL view_on_size(void*, Rect* size) {
    // Logs the extent and not the corners: left 10, top 20, right 330, bottom 260 gives "320x240".
    log_line("view.onSize " + std::to_string(size->right - size->left) + "x" +
             std::to_string(size->bottom - size->top));
    return result_ok;
}
result_t FIXTURE_CALL view_on_focus(void*, std::uint8_t) {
    log_line("unexpected view.onFocus");
    return result_false;
}
// The frame is used during the call only and not stored, so no reference is taken. A null frame,
// with which a host takes its frame back, is logged and otherwise ignored.
result_t FIXTURE_CALL view_set_frame(void*, void* frame) {
    log_line(frame != nullptr ? "view.setFrame frame" : "view.setFrame null");
    if (frame != nullptr) {
        // The frame answers a plain resize request without a window only when it has one.
        Rect too_small{0, 0, 10, 10};
        // Calls back into the host while set_frame is still running. The view argument is null on
        // purpose here, and the host's answer is logged as a number, whatever it is.
        const result_t refused =
            table_of<FrameTable>(frame).resize_view(frame, nullptr, &too_small);
        log_line("frame.resizeView 10x10 " + std::to_string(refused));
    }
    return result_ok;
}
result_t FIXTURE_CALL view_can_resize(void*) {
    log_line("unexpected view.canResize");
    return result_false;
}
result_t FIXTURE_CALL view_check_size_constraint(void*, Rect*) {
    log_line("unexpected view.checkSizeConstraint");
    return result_false;
}

// Filled by position, so the order must follow ViewTable exactly. The compiler catches a swap only
// where the signatures differ; attached and removed do, but two functions of the same type would
// trade places unnoticed.
const ViewTable view_table{view_query,
                           view_add_ref,
                           view_release,
                           view_is_platform_type_supported,
                           view_attached,
                           view_removed,
                           view_on_wheel,
                           view_on_key,
                           view_on_key,
                           view_get_size,
                           view_on_size,
                           view_on_focus,
                           view_set_frame,
                           view_can_resize,
                           view_check_size_constraint};

// --- connection points, shared by component and controller ---

struct ConnectionTable {
    // Component and controller each fill a table of this shape with functions of their own,
    // because self points at a different struct in each case.
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* connect)(void* self, void* other);
    result_t(FIXTURE_CALL* disconnect)(void* self, void* other);
    result_t(FIXTURE_CALL* notify)(void* self, void* message);
};

// --- component ---

struct ComponentTable {
    // The slots after the first three, initialize and terminate, are those of the plug-in base
    // interface. That is why component_answer can return this same face for the base id.
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* initialize)(void* self, void* context);
    result_t(FIXTURE_CALL* terminate)(void* self);
    result_t(FIXTURE_CALL* get_controller_class_id)(void* self, char* class_id);
    result_t(FIXTURE_CALL* set_io_mode)(void* self, std::int32_t mode);
    std::int32_t(FIXTURE_CALL* get_bus_count)(void* self, std::int32_t type, std::int32_t dir);
    result_t(FIXTURE_CALL* get_bus_info)(void* self, std::int32_t type, std::int32_t dir,
                                         std::int32_t index, void* bus);
    result_t(FIXTURE_CALL* get_routing_info)(void* self, void* in, void* out);
    result_t(FIXTURE_CALL* activate_bus)(void* self, std::int32_t type, std::int32_t dir,
                                         std::int32_t index, std::uint8_t state);
    result_t(FIXTURE_CALL* set_active)(void* self, std::uint8_t state);
    result_t(FIXTURE_CALL* set_state)(void* self, void* stream);
    result_t(FIXTURE_CALL* get_state)(void* self, void* stream);
};

struct ProcessorTable {
    // A second face of the same component: it shares the reference count, but its functions
    // receive the address of another field.
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* set_bus_arrangements)(void* self, std::uint64_t* inputs,
                                                 std::int32_t input_count, std::uint64_t* outputs,
                                                 std::int32_t output_count);
    result_t(FIXTURE_CALL* get_bus_arrangement)(void* self, std::int32_t dir, std::int32_t index,
                                                std::uint64_t* arrangement);
    result_t(FIXTURE_CALL* can_process_sample_size)(void* self, std::int32_t size);
    std::uint32_t(FIXTURE_CALL* get_latency_samples)(void* self);
    result_t(FIXTURE_CALL* setup_processing)(void* self, Setup* setup);
    result_t(FIXTURE_CALL* set_processing)(void* self, std::uint8_t state);
    result_t(FIXTURE_CALL* process)(void* self, void* data);
    std::uint32_t(FIXTURE_CALL* get_tail_samples)(void* self);
};

struct Component {
    // Three table pointers side by side, one for each interface. Which field's address the host
    // holds decides whose functions it reaches.
    const ComponentTable* component_face;
    const ProcessorTable* processor_face;
    const ConnectionTable* connection_face;
    // One count for all three faces; the component lives until the references taken through any of
    // them are all returned.
    int references;
    Mode mode;
    // The host application object found in component_initialize, null before that. send_greeting
    // needs it to create a message.
    void* host;
};

Component* as_component(void* self) {
    return from_face<Component>(self, offsetof(Component, component_face));
}
// For calls that arrive through the processor face. Using as_component there would take the face's
// address for the start of the struct.
Component* processor_owner(void* self) {
    return from_face<Component>(self, offsetof(Component, processor_face));
}
Component* component_of_connection(void* self) {
    return from_face<Component>(self, offsetof(Component, connection_face));
}

// Names the face in the release line but the component in the final line, so the log shows which
// reference was the last.
std::uint32_t component_count_down(Component* component, const char* face) {
    return count_down(component, face, "component.freed");
}

// Answers queries for all three faces, so the result does not depend on the face asked. A query
// for the unknown interface gives the component face each time, which keeps the COM rule that an
// object has one identity pointer.
result_t component_answer(Component* component, const char* iid, void** obj) {
    *obj = nullptr;
    if (same(iid, ids.component) || same(iid, ids.plugin_base) || same(iid, ids.unknown)) {
        *obj = &component->component_face;
    } else if (same(iid, ids.processor)) {
        *obj = &component->processor_face;
    } else if (same(iid, ids.connection)) {
        *obj = &component->connection_face;
    } else {
        return no_interface;
    }
    // Reached only after a match; a refused query returns earlier and leaves the count as it was.
    ++component->references;
    return result_ok;
}

result_t FIXTURE_CALL component_query(void* self, const char* iid, void** obj) {
    return component_answer(as_component(self), iid, obj);
}
std::uint32_t FIXTURE_CALL component_add_ref(void* self) {
    return static_cast<std::uint32_t>(++as_component(self)->references);
}
std::uint32_t FIXTURE_CALL component_release(void* self) {
    return component_count_down(as_component(self), "component");
}
result_t FIXTURE_CALL component_initialize(void* self, void* context) {
    void* application = nullptr;
    // The context arrives as a bare unknown object and must be non-null; the host application
    // interface has to be asked for by id. If the host refuses, the pointer is expected to stay
    // null and the name stays empty.
    table_of<UnknownTable>(context).query(
        context, reinterpret_cast<const char*>(ids.host_application), &application);
    // Zeroed, so that narrow finds an end even if get_name writes nothing.
    char16_t name[128] = {};
    if (application != nullptr) {
        table_of<HostApplicationTable>(application).get_name(application, name);
    }
    as_component(self)->host = application;
    log_line("component.initialize " + narrow(name));
    return result_ok;
}
result_t FIXTURE_CALL component_terminate(void*) {
    log_line("component.terminate");
    return result_ok;
}
result_t FIXTURE_CALL component_get_controller_class_id(void*, char* class_id) {
    log_line("component.getControllerClassId");
    // Written straight into the host's 16-byte buffer, by the same conversion that fills the class
    // records, so the host can pass the id on to the factory unchanged.
    quillarby_fixture::guid_bytes_from_text(controller_cid_text,
                                            reinterpret_cast<unsigned char*>(class_id));
    return result_ok;
}
result_t FIXTURE_CALL component_set_io_mode(void*, std::int32_t) {
    log_line("unexpected component.setIoMode");
    return result_false;
}
std::int32_t FIXTURE_CALL component_get_bus_count(void*, std::int32_t, std::int32_t) {
    log_line("unexpected component.getBusCount");
    return 0;
}
result_t FIXTURE_CALL component_get_bus_info(void*, std::int32_t, std::int32_t, std::int32_t,
                                             void*) {
    log_line("unexpected component.getBusInfo");
    return result_false;
}
result_t FIXTURE_CALL component_get_routing_info(void*, void*, void*) {
    log_line("unexpected component.getRoutingInfo");
    return result_false;
}
result_t FIXTURE_CALL component_activate_bus(void*, std::int32_t, std::int32_t, std::int32_t,
                                             std::uint8_t) {
    log_line("unexpected component.activateBus");
    return result_false;
}
result_t FIXTURE_CALL component_set_active(void*, std::uint8_t state) {
    // The state is an 8-bit integer; to_string promotes it, so the log holds the digit 0 or 1 and
    // not a raw character.
    log_line("component.setActive " + std::to_string(state));
    return result_ok;
}
result_t FIXTURE_CALL component_set_state(void*, void*) {
    log_line("unexpected component.setState");
    return result_false;
}
result_t FIXTURE_CALL component_get_state(void*, void* stream) {
    char state[] = "QSTATE1";
    std::int32_t written = 0;
    // Writes the 7 characters without their terminating zero. The tell and seek calls below then
    // test the cursor arithmetic of the host's stream.
    table_of<StreamTable>(stream).write(stream, state, 7, &written);
    const StreamTable& calls = table_of<StreamTable>(stream);
    std::int64_t told = -1;
    std::int64_t back = -1;
    std::int64_t end = -1;
    calls.tell(stream, &told);
    calls.seek(stream, -3, 1, &back); // from the cursor
    calls.seek(stream, 0, 2, &end);   // from the end
    // On a stream that was empty before, the line reads "component.getState 7 7 4 7": 7 bytes
    // written, cursor at 7, 3 back to 4, then the end at 7. The cursor is left at the end, so the
    // host has to rewind before the controller can read the state.
    log_line("component.getState " + std::to_string(written) + " " + std::to_string(told) + " " +
             std::to_string(back) + " " + std::to_string(end));
    return result_ok;
}

// Order follows ComponentTable. The last two functions have the same signature, so swapping them
// would compile and merely make the wrong one answer.
const ComponentTable component_table{component_query,        component_add_ref,
                                     component_release,      component_initialize,
                                     component_terminate,    component_get_controller_class_id,
                                     component_set_io_mode,  component_get_bus_count,
                                     component_get_bus_info, component_get_routing_info,
                                     component_activate_bus, component_set_active,
                                     component_set_state,    component_get_state};

// Same answer as a query on the component face, after stepping back to the owner.
result_t FIXTURE_CALL processor_query(void* self, const char* iid, void** obj) {
    return component_answer(processor_owner(self), iid, obj);
}
std::uint32_t FIXTURE_CALL processor_add_ref(void* self) {
    return static_cast<std::uint32_t>(++processor_owner(self)->references);
}
std::uint32_t FIXTURE_CALL processor_release(void* self) {
    return component_count_down(processor_owner(self), "processor");
}
result_t FIXTURE_CALL processor_set_bus_arrangements(void*, std::uint64_t*, std::int32_t,
                                                     std::uint64_t*, std::int32_t) {
    log_line("unexpected processor.setBusArrangements");
    return result_false;
}
result_t FIXTURE_CALL processor_get_bus_arrangement(void*, std::int32_t, std::int32_t,
                                                    std::uint64_t*) {
    log_line("unexpected processor.getBusArrangement");
    return result_false;
}
result_t FIXTURE_CALL processor_can_process_sample_size(void*, std::int32_t) {
    log_line("unexpected processor.canProcessSampleSize");
    return result_false;
}
// Fills the latency slot and the tail slot, so its log line does not say which of them was called.
std::uint32_t FIXTURE_CALL processor_samples(void*) {
    log_line("unexpected processor.samples");
    return 0;
}
result_t FIXTURE_CALL processor_setup_processing(void*, Setup* setup) {
    // The rate is cut to a whole number for the log: 44100.0 appears as 44100 and not with the
    // decimals to_string would add.
    log_line("processor.setupProcessing " + std::to_string(setup->mode) + " " +
             std::to_string(setup->sample_size) + " " + std::to_string(setup->block) + " " +
             std::to_string(static_cast<int>(setup->rate)));
    return result_ok;
}
result_t FIXTURE_CALL processor_set_processing(void*, std::uint8_t) {
    log_line("unexpected processor.setProcessing");
    return result_false;
}
result_t FIXTURE_CALL processor_process(void*, void*) {
    log_line("unexpected processor.process");
    return result_false;
}

// In ProcessorTable's order, with processor_samples in the latency slot and again in the last one.
const ProcessorTable processor_table{processor_query,
                                     processor_add_ref,
                                     processor_release,
                                     processor_set_bus_arrangements,
                                     processor_get_bus_arrangement,
                                     processor_can_process_sample_size,
                                     processor_samples,
                                     processor_setup_processing,
                                     processor_set_processing,
                                     processor_process,
                                     processor_samples};

// The component sends the controller one message through the host's message objects.
void send_greeting(Component* component, void* peer) {
    void* host = component->host;
    // Without a host object from component_initialize there is nothing to create a message with,
    // so a connect before that sends nothing and adds no line of its own.
    if (host == nullptr) {
        return;
    }
    // The host's create_instance takes its ids as non-const pointers, so it gets a writable copy
    // and the shared id table stays out of its reach. The same 16 bytes serve as class id and as
    // interface id.
    unsigned char message_id[16];
    std::memcpy(message_id, ids.message, 16);
    void* message = nullptr;
    const result_t made = table_of<HostApplicationTable>(host).create_instance(
        host, reinterpret_cast<char*>(message_id), reinterpret_cast<char*>(message_id), &message);
    // Both are tested, since a host might report success and still leave the pointer null; the
    // next call would read through it.
    if (made != result_ok || message == nullptr) {
        log_line("component.createInstance message failed");
        return;
    }
    const MessageTable& message_table = table_of<MessageTable>(message);
    message_table.set_id(message, "fixture.hello");
    void* attributes = message_table.get_attributes(message);
    const AttributesTable& calls = table_of<AttributesTable>(attributes);
    // One value of each kind the attribute list can hold. controller_notify asks for the same four
    // names, so a change to a name or value here also changes its log line.
    calls.set_int(attributes, "answer", 42);
    calls.set_float(attributes, "gain", 0.25);
    calls.set_string(attributes, "text", u"hi");
    // Passes 3 bytes without the terminating zero, so the receiver has to go by the stored size.
    calls.set_binary(attributes, "blob", "xyz", 3);
    // The peer may be the controller itself or an object the host puts between the two; only its
    // notify slot is used. The message is still held here, so its contents stay valid during the
    // call.
    table_of<ConnectionTable>(peer).notify(peer, message);
    // Gives back the reference that create_instance handed over. The attributes pointer is not
    // used after this point.
    table_of<UnknownTable>(message).release(message);
}

result_t FIXTURE_CALL component_connection_query(void* self, const char* iid, void** obj) {
    return component_answer(component_of_connection(self), iid, obj);
}
std::uint32_t FIXTURE_CALL component_connection_add_ref(void* self) {
    return static_cast<std::uint32_t>(++component_of_connection(self)->references);
}
std::uint32_t FIXTURE_CALL component_connection_release(void* self) {
    return component_count_down(component_of_connection(self), "component-connection");
}
result_t FIXTURE_CALL component_connect(void* self, void* other) {
    // Logged before the greeting goes out, so a controller.notify line that the greeting causes
    // comes after this one.
    log_line("component.connect");
    send_greeting(component_of_connection(self), other);
    return result_ok;
}
result_t FIXTURE_CALL component_disconnect(void*, void*) {
    log_line("component.disconnect");
    return result_ok;
}
result_t FIXTURE_CALL component_notify(void*, void*) {
    log_line("component.notify");
    return result_ok;
}

const ConnectionTable component_connection_table{
    component_connection_query, component_connection_add_ref, component_connection_release,
    component_connect,          component_disconnect,         component_notify};

// --- controller ---

struct ControllerTable {
    // As with the component, initialize and terminate directly follow the unknown slots, so this
    // face can also answer for the plug-in base interface.
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* initialize)(void* self, void* context);
    result_t(FIXTURE_CALL* terminate)(void* self);
    result_t(FIXTURE_CALL* set_component_state)(void* self, void* stream);
    result_t(FIXTURE_CALL* set_state)(void* self, void* stream);
    result_t(FIXTURE_CALL* get_state)(void* self, void* stream);
    std::int32_t(FIXTURE_CALL* get_parameter_count)(void* self);
    result_t(FIXTURE_CALL* get_parameter_info)(void* self, std::int32_t index, void* info);
    result_t(FIXTURE_CALL* get_param_string_by_value)(void* self, std::uint32_t id, double value,
                                                      char16_t* text);
    result_t(FIXTURE_CALL* get_param_value_by_string)(void* self, std::uint32_t id, char16_t* text,
                                                      double* value);
    double(FIXTURE_CALL* normalized_param_to_plain)(void* self, std::uint32_t id, double value);
    double(FIXTURE_CALL* plain_param_to_normalized)(void* self, std::uint32_t id, double value);
    double(FIXTURE_CALL* get_param_normalized)(void* self, std::uint32_t id);
    result_t(FIXTURE_CALL* set_param_normalized)(void* self, std::uint32_t id, double value);
    result_t(FIXTURE_CALL* set_component_handler)(void* self, void* handler);
    void*(FIXTURE_CALL* create_view)(void* self, const char* name);
};

struct Controller {
    const ControllerTable* controller_face;
    const ConnectionTable* connection_face;
    int references;
    // Taken from the editor record at creation and handed to each view. Components created later
    // do not change it.
    Mode mode;
};

Controller* as_controller(void* self) {
    return from_face<Controller>(self, offsetof(Controller, controller_face));
}
Controller* controller_of_connection(void* self) {
    return from_face<Controller>(self, offsetof(Controller, connection_face));
}

std::uint32_t controller_count_down(Controller* controller, const char* face) {
    return count_down(controller, face, "controller.freed");
}

// The controller's counterpart of component_answer, with two faces. There is no processor face
// here, so a query for it ends in no_interface.
result_t controller_answer(Controller* controller, const char* iid, void** obj) {
    *obj = nullptr;
    if (same(iid, ids.controller) || same(iid, ids.plugin_base) || same(iid, ids.unknown)) {
        *obj = &controller->controller_face;
    } else if (same(iid, ids.connection)) {
        *obj = &controller->connection_face;
    } else {
        return no_interface;
    }
    ++controller->references;
    return result_ok;
}

result_t FIXTURE_CALL controller_query(void* self, const char* iid, void** obj) {
    return controller_answer(as_controller(self), iid, obj);
}
std::uint32_t FIXTURE_CALL controller_add_ref(void* self) {
    return static_cast<std::uint32_t>(++as_controller(self)->references);
}
std::uint32_t FIXTURE_CALL controller_release(void* self) {
    return controller_count_down(as_controller(self), "controller");
}
result_t FIXTURE_CALL controller_initialize(void*, void* context) {
    // Only logs whether a context was given; unlike the component, the controller does not use it,
    // so null is accepted.
    log_line(context != nullptr ? "controller.initialize" : "controller.initialize null");
    return result_ok;
}
result_t FIXTURE_CALL controller_terminate(void*) {
    log_line("controller.terminate");
    return result_ok;
}
result_t FIXTURE_CALL controller_set_component_state(void*, void* stream) {
    char bytes[32] = {};
    std::int32_t read = 0;
    // Asks for at most 31 bytes, so the last of the 32 zeroed bytes still ends the text. With the
    // state from component_get_state and a rewound stream the log reads
    // "controller.setComponentState QSTATE1"; a stream left at its end gives an empty text.
    table_of<StreamTable>(stream).read(stream, bytes, sizeof bytes - 1, &read);
    log_line(std::string("controller.setComponentState ") + bytes);
    return result_ok;
}
// Stands in the set_state and the get_state slot, which share a signature.
result_t FIXTURE_CALL controller_stream_unexpected(void*, void*) {
    log_line("unexpected controller.state");
    return result_false;
}
std::int32_t FIXTURE_CALL controller_get_parameter_count(void*) {
    log_line("unexpected controller.getParameterCount");
    return 0;
}
result_t FIXTURE_CALL controller_get_parameter_info(void*, std::int32_t, void*) {
    log_line("unexpected controller.getParameterInfo");
    return result_false;
}
result_t FIXTURE_CALL controller_get_param_string_by_value(void*, std::uint32_t, double,
                                                           char16_t*) {
    log_line("unexpected controller.getParamStringByValue");
    return result_false;
}
result_t FIXTURE_CALL controller_get_param_value_by_string(void*, std::uint32_t, char16_t*,
                                                           double*) {
    log_line("unexpected controller.getParamValueByString");
    return result_false;
}
// Stands in both conversion slots and returns the value unchanged.
double FIXTURE_CALL controller_convert(void*, std::uint32_t, double value) {
    log_line("unexpected controller.convert");
    return value;
}
double FIXTURE_CALL controller_get_param_normalized(void*, std::uint32_t) {
    log_line("unexpected controller.getParamNormalized");
    return 0;
}
result_t FIXTURE_CALL controller_set_param_normalized(void*, std::uint32_t, double) {
    log_line("unexpected controller.setParamNormalized");
    return result_false;
}
result_t FIXTURE_CALL controller_set_component_handler(void*, void* handler) {
    // Null means that the host takes its handler back, and there is nothing to call.
    if (handler == nullptr) {
        log_line("controller.setComponentHandler null");
        return result_ok;
    }
    const HandlerTable& calls = table_of<HandlerTable>(handler);
    // Exercises the four handler slots with parameter 1. The results are ORed together, so the
    // logged number is 0 only if each call returned 0; a single 1 among them gives 1.
    const result_t edits = calls.begin_edit(handler, 1) | calls.perform_edit(handler, 1, 0.5) |
                           calls.end_edit(handler, 1) | calls.restart_component(handler, 1);
    log_line("controller.setComponentHandler handler " + std::to_string(edits));
    return result_ok;
}
void* FIXTURE_CALL controller_create_view(void* self, const char* name) {
    log_line(std::string("controller.createView ") + name);
    // Any other view name gets null, which the host has to accept as "no such view".
    if (std::strcmp(name, "editor") != 0) {
        return nullptr;
    }
    // The view starts with a count of 1 that belongs to the caller, so the host's one matching
    // release frees it. The address of the face is returned, not that of the struct, in keeping
    // with from_face.
    return &(new View{&view_table, 1, as_controller(self)->mode})->view_face;
}

// In ControllerTable's order. Two functions appear twice: controller_stream_unexpected for both
// state slots and controller_convert for both conversions.
const ControllerTable controller_table{controller_query,
                                       controller_add_ref,
                                       controller_release,
                                       controller_initialize,
                                       controller_terminate,
                                       controller_set_component_state,
                                       controller_stream_unexpected,
                                       controller_stream_unexpected,
                                       controller_get_parameter_count,
                                       controller_get_parameter_info,
                                       controller_get_param_string_by_value,
                                       controller_get_param_value_by_string,
                                       controller_convert,
                                       controller_convert,
                                       controller_get_param_normalized,
                                       controller_set_param_normalized,
                                       controller_set_component_handler,
                                       controller_create_view};

result_t FIXTURE_CALL controller_connection_query(void* self, const char* iid, void** obj) {
    return controller_answer(controller_of_connection(self), iid, obj);
}
std::uint32_t FIXTURE_CALL controller_connection_add_ref(void* self) {
    return static_cast<std::uint32_t>(++controller_of_connection(self)->references);
}
std::uint32_t FIXTURE_CALL controller_connection_release(void* self) {
    return controller_count_down(controller_of_connection(self), "controller-connection");
}
result_t FIXTURE_CALL controller_connect(void*, void*) {
    log_line("controller.connect");
    return result_ok;
}
result_t FIXTURE_CALL controller_disconnect(void*, void*) {
    log_line("controller.disconnect");
    return result_ok;
}
result_t FIXTURE_CALL controller_notify(void*, void* message) {
    const MessageTable& message_table = table_of<MessageTable>(message);
    void* attributes = message_table.get_attributes(message);
    const AttributesTable& calls = table_of<AttributesTable>(attributes);
    // Start values that differ from what send_greeting stores, so a getter that fails shows up in
    // the log line.
    std::int64_t answer = 0;
    double gain = 0;
    char16_t text[8] = {};
    const void* blob = nullptr;
    std::uint32_t blob_size = 0;
    calls.get_int(attributes, "answer", &answer);
    calls.get_float(attributes, "gain", &gain);
    // Passes 16, the buffer's size in bytes, for 8 wide characters.
    calls.get_string(attributes, "text", text, sizeof text);
    calls.get_binary(attributes, "blob", &blob, &blob_size);
    // For the greeting the line reads "controller.notify fixture.hello 42 25 hi xyz". The gain of
    // 0.25 is logged as 25 to avoid decimals, and the blob is cut to its stored size because it
    // has no terminating zero.
    log_line(std::string("controller.notify ") + message_table.get_id(message) + " " +
             std::to_string(answer) + " " + std::to_string(static_cast<int>(gain * 100)) + " " +
             narrow(text) + " " + std::string(static_cast<const char*>(blob), blob_size));
    return result_ok;
}

const ConnectionTable controller_connection_table{
    controller_connection_query, controller_connection_add_ref, controller_connection_release,
    controller_connect,          controller_disconnect,         controller_notify};

// --- factory ---

struct FactoryTable {
    // Holds the slots of all three factory versions in a row. Each version adds its slots at the
    // end, so one table can answer for the older ids too.
    UNKNOWN_SLOTS;
    result_t(FIXTURE_CALL* get_factory_info)(void* self, FactoryInfo* info);
    std::int32_t(FIXTURE_CALL* count_classes)(void* self);
    result_t(FIXTURE_CALL* get_class_info)(void* self, std::int32_t index, ClassInfo* info);
    result_t(FIXTURE_CALL* create_instance)(void* self, const char* cid, const char* iid,
                                            void** obj);
    result_t(FIXTURE_CALL* get_class_info2)(void* self, std::int32_t index, ClassInfo2* info);
    result_t(FIXTURE_CALL* get_class_info_unicode)(void* self, std::int32_t index,
                                                   ClassInfoW* info);
    result_t(FIXTURE_CALL* set_host_context)(void* self, void* context);
};

struct Factory {
    const FactoryTable* face;
    // Counted for the log only; the factory is a static object and is not deleted.
    int references;
    Mode created_mode;
};

// A plain cast is enough here: the face is the first member, so both have the same address.
Factory* as_factory(void* self) {
    return static_cast<Factory*>(self);
}

result_t FIXTURE_CALL factory_query(void* self, const char* iid, void** obj) {
    *obj = nullptr;
    // All three factory versions and the unknown interface lead to the same pointer, since the
    // older ones are the leading part of the same table.
    if (same(iid, ids.factory) || same(iid, ids.factory2) || same(iid, ids.factory3) ||
        same(iid, ids.unknown)) {
        *obj = self;
        ++as_factory(self)->references;
        return result_ok;
    }
    return no_interface;
}
std::uint32_t FIXTURE_CALL factory_add_ref(void* self) {
    return static_cast<std::uint32_t>(++as_factory(self)->references);
}
std::uint32_t FIXTURE_CALL factory_release(void* self) {
    const int left = --as_factory(self)->references;
    // Logs in the same way as the other objects but frees nothing. A later GetPluginFactory call
    // can count up again from 0.
    if (left == 0) {
        log_line("factory.freed");
    }
    return static_cast<std::uint32_t>(left);
}
result_t FIXTURE_CALL factory_get_factory_info(void*, FactoryInfo* info) {
    // Fills the vendor only; url, email and flags keep what the host put there.
    copy_text(info->vendor, sizeof info->vendor, "Quillarby Factory");
    return result_ok;
}
std::int32_t FIXTURE_CALL factory_count_classes(void*) {
    return class_count;
}
// The index comes from the host as a signed number, so both ends are checked: with 7 classes, -1
// and 7 are refused.
bool class_index_valid(std::int32_t index) {
    return index >= 0 && index < class_count;
}
result_t FIXTURE_CALL factory_get_class_info(void*, std::int32_t index, ClassInfo* info) {
    if (!class_index_valid(index)) {
        return result_false;
    }
    const ClassEntry& entry = classes[index];
    quillarby_fixture::guid_bytes_from_text(entry.cid_text,
                                            reinterpret_cast<unsigned char*>(info->cid));
    info->cardinality = 0x7FFFFFFF;
    copy_text(info->category, sizeof info->category, entry.category);
    copy_text(info->name, sizeof info->name, entry.name);
    return result_ok;
}
result_t FIXTURE_CALL factory_get_class_info2(void* self, std::int32_t index, ClassInfo2* info) {
    // Fills the common part and checks the index as well, so the table is read below only with a
    // valid index.
    if (factory_get_class_info(self, index, &info->base) != result_ok) {
        return result_false;
    }
    const ClassEntry& entry = classes[index];
    copy_text(info->sub_categories, sizeof info->sub_categories, entry.sub_categories);
    copy_text(info->vendor, sizeof info->vendor, entry.vendor);
    copy_text(info->version, sizeof info->version, "1.0.0");
    copy_text(info->sdk_version, sizeof info->sdk_version, "fixture");
    return result_ok;
}
result_t FIXTURE_CALL factory_get_class_info_unicode(void*, std::int32_t index, ClassInfoW* info) {
    // The index is checked first because the second test already reads the table. A class without
    // a wide name is refused, and the host has to fall back on the 8-bit records.
    if (!class_index_valid(index) || classes[index].wide_name == nullptr) {
        return result_false;
    }
    const ClassEntry& entry = classes[index];
    quillarby_fixture::guid_bytes_from_text(entry.cid_text,
                                            reinterpret_cast<unsigned char*>(info->cid));
    copy_text(info->category, sizeof info->category, entry.category);
    copy_text(info->name, 64, entry.wide_name);
    copy_text(info->sub_categories, sizeof info->sub_categories, entry.sub_categories);
    copy_text(info->vendor, 64, u"Quillarby Tests");
    copy_text(info->version, 64, u"1.0.0");
    return result_ok;
}
// Finds the class by id and returns the interface asked for. The new object starts with a count of
// 1, a successful answer makes it 2, and the count-down leaves 1 for the host. A refused interface
// leaves the count at 1, so the same count-down reaches 0 and frees the object, with null in the
// out pointer.
result_t FIXTURE_CALL factory_create_instance(void*, const char* cid, const char* iid, void** obj) {
    *obj = nullptr;
    unsigned char class_bytes[16];
    for (const ClassEntry& entry : classes) {
        // Uses the same conversion as the class records, so an id the host copied from a record
        // matches byte for byte.
        quillarby_fixture::guid_bytes_from_text(entry.cid_text, class_bytes);
        if (std::memcmp(cid, class_bytes, 16) != 0) {
            continue;
        }
        // The controller takes its mode from the editor record and not from its own table row,
        // because one controller class serves every audio class. With no component made before it,
        // that mode is still.
        if (std::strcmp(entry.cid_text, controller_cid_text) == 0) {
            auto* controller =
                new Controller{&controller_table, &controller_connection_table, 1, editor.mode};
            log_line("factory.createInstance controller");
            const result_t answered = controller_answer(controller, iid, obj);
            // Drops the creation reference under its own name, so the log sets it apart from a
            // release made by the host.
            controller_count_down(controller, "created-controller");
            return answered;
        }
        // Checked by category, so a row added to the table with this category can be created
        // without a change here.
        if (std::strcmp(entry.category, "Audio Module Class") == 0) {
            auto* component =
                new Component{&component_table, &processor_table, &component_connection_table, 1,
                              entry.mode,       nullptr};
            // The controller made next opens this class's editor.
            editor.mode = entry.mode;
            log_line("factory.createInstance component");
            const result_t answered = component_answer(component, iid, obj);
            component_count_down(component, "created-component");
            return answered;
        }
    }
    log_line("factory.createInstance unknown class");
    // Reached when no row matches; the out pointer was cleared at the start.
    return no_interface;
}
result_t FIXTURE_CALL factory_set_host_context(void*, void* context) {
    void* application = nullptr;
    if (context != nullptr) {
        table_of<UnknownTable>(context).query(
            context, reinterpret_cast<const char*>(ids.host_application), &application);
    }
    // The plain line needs a non-null context that answers the query with its own address. A null
    // context, a refusal or a different pointer is logged as "odd", yet the call still succeeds,
    // so the host goes on.
    log_line(application == context && context != nullptr ? "factory.setHostContext"
                                                          : "factory.setHostContext odd");
    return result_ok;
}

// In FactoryTable's order: create_instance comes before the two later class-info slots, because it
// belongs to the first factory version.
const FactoryTable factory_table{factory_query,
                                 factory_add_ref,
                                 factory_release,
                                 factory_get_factory_info,
                                 factory_count_classes,
                                 factory_get_class_info,
                                 factory_create_instance,
                                 factory_get_class_info2,
                                 factory_get_class_info_unicode,
                                 factory_set_host_context};

// Starts at 0 because each GetPluginFactory call adds the reference it hands out.
Factory factory{&factory_table, 0, Mode::still};

} // namespace

extern "C" __declspec(dllexport) bool FIXTURE_CALL InitDll() {
    // Logged before the answer is chosen, so the call is on record in the build that refuses as
    // well.
    log_line("InitDll");
#ifdef QUILLARBY_FIXTURE_INIT_FAILS
    return false;
#else
    return true;
#endif
}

extern "C" __declspec(dllexport) void* FIXTURE_CALL GetPluginFactory() {
    log_line("GetPluginFactory");
    // The returned pointer carries a reference that the caller must release. Two calls without a
    // release give the same address and a count of 2.
    ++factory.references;
    return &factory;
}

extern "C" __declspec(dllexport) bool FIXTURE_CALL ExitDll() {
    // Closes no window and frees no object; it only records that the host got this far, so its
    // place in the log shows whether the releases came before it.
    log_line("ExitDll");
    return true;
}
