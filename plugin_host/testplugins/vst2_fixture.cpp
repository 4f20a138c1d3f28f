// VST2 test plug-in. One module whose behaviour is chosen by its own file name (the tests copy it
// under the names below; any other name behaves as "still"):
//   still      a fixed picture (quadrants and a centre square), 320 x 240
//   flat       one flat grey; a synth with an empty effect name (the product string names it)
//   dialog     the fixed picture, and a top-level window of its own when the editor opens
//   shell      a shell with two classes: "Shell Still" (the fixed picture) and "Shell Resize",
//              which gives no editor rectangle and asks for 400 x 300 from a thread of its own
//   badmagic   an effect record with the wrong magic
//   legacy     an effect name in a legacy code page and a vendor string that fills the whole
//              256-byte buffer without a terminating zero
//   noeditor   no editor flag
//   zerorect   an editor rectangle of 0 x 0
//   badresize  an editor rectangle of 0 x 100 once the editor is open
// Built with QUILLARBY_VST2_MAIN_ONLY it exports only "main"; otherwise it exports both
// "VSTPluginMain" and a "main" that answers an effect with the wrong magic, so a host that
// prefers "main" fails.
//
// Each editor paints in its own child window (what Windows captures) and also answers
// WM_PRINTCLIENT on the host's capture window (what wine's PrintWindow captures).

#include "fixture_editor.h"
#include "vst2_fixture_abi.h"

#include <cstring>
#include <cwctype>
#include <string>
#include <thread>
#include <windows.h>

namespace {

namespace vst2 = quillarby::testplugins::vst2_abi;
using namespace quillarby::testplugins;

constexpr int resized_width = 400;
constexpr int resized_height = 300;

enum class Mode {
    still,
    flat,
    dialog,
    shell,
    shell_resize,
    bad_magic,
    legacy,
    no_editor,
    zero_rect,
    bad_resize
};

constexpr std::int32_t four_chars(const char (&text)[5]) {
    return (text[0] << 24) | (text[1] << 16) | (text[2] << 8) | text[3];
}

struct ClassInfo {
    Mode mode;
    std::int32_t unique_id;
    const char* name;
};

const ClassInfo shell_classes[] = {
    {Mode::still, four_chars("QSa1"), "Shell Still"},
    {Mode::shell_resize, four_chars("QSa2"), "Shell Resize"},
};

struct Editor {
    Mode mode = Mode::still;
    vst2::HostCallback host = nullptr;
    bool open = false;
    EditorWindows windows;
    vst2::EditorRect rect{};
    std::size_t shell_next = 0;
};

Editor editor;
vst2::Effect effect_record;

HINSTANCE module_instance() {
    return module_of(&editor);
}

Mode mode_from_file_name() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module_instance(), path, MAX_PATH);
    std::wstring name = path;
    name = name.substr(name.find_last_of(L"\\/") + 1);
    for (auto& c : name) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    const std::pair<const wchar_t*, Mode> names[] = {
        {L"badmagic", Mode::bad_magic}, {L"badresize", Mode::bad_resize},
        {L"noeditor", Mode::no_editor}, {L"zerorect", Mode::zero_rect},
        {L"legacy", Mode::legacy},      {L"shell", Mode::shell},
        {L"dialog", Mode::dialog},      {L"flat", Mode::flat},
    };
    for (const auto& [key, mode] : names) {
        if (name.find(key) != std::wstring::npos) {
            return mode;
        }
    }
    return Mode::still;
}

// The picture; the wine test's checker knows the same layout.
void paint_editor(HDC dc) {
    if (editor.mode == Mode::flat) {
        paint_flat_picture(dc);
        return;
    }
    if (editor.mode == Mode::shell_resize) {
        fill(dc, 0, 0, resized_width, resized_height, RGB(250, 200, 0));
    }
    paint_fixed_picture(dc);
}

LRESULT CALLBACK child_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        paint_editor(dc);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_PRINTCLIENT) {
        paint_editor(reinterpret_cast<HDC>(wparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK parent_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PRINTCLIENT) {
        paint_editor(reinterpret_cast<HDC>(wparam));
        return 0;
    }
    return CallWindowProcW(editor.windows.parent_proc, window, message, wparam, lparam);
}

// effEditGetRect: writes the rectangle's address, or null for the editor without one.
std::intptr_t editor_rect(void* ptr) {
    auto** out = static_cast<vst2::EditorRect**>(ptr);
    if (out == nullptr) {
        return 0;
    }
    switch (editor.mode) {
    case Mode::shell_resize:
        *out = nullptr;
        return 0;
    case Mode::zero_rect:
        editor.rect = vst2::EditorRect{0, 0, 0, 0};
        break;
    case Mode::bad_resize:
        editor.rect = editor.open ? vst2::EditorRect{0, 0, 100, 0}
                                  : vst2::EditorRect{0, 0, picture_height, picture_width};
        break;
    default:
        editor.rect = vst2::EditorRect{0, 0, picture_height, picture_width};
        break;
    }
    *out = &editor.rect;
    return 1;
}

std::intptr_t editor_open(void* parent) {
    if (parent == nullptr) {
        return 0;
    }
    register_window_class(module_instance(), L"QuillarbyTestVst2Editor", child_proc);
    const bool resize = editor.mode == Mode::shell_resize;
    const bool attached =
        editor.windows.attach(static_cast<HWND>(parent), module_instance(),
                              L"QuillarbyTestVst2Editor", resize ? resized_width : picture_width,
                              resize ? resized_height : picture_height, parent_subclass_proc);
    if (editor.mode == Mode::dialog) {
        editor.windows.open_dialog(module_instance(), L"QuillarbyTestVst2Editor");
    }
    if (resize) {
        // Editors often ask for their size from a thread of their own.
        std::thread([] {
            editor.host(&effect_record, vst2::host_size_window, resized_width, resized_height,
                        nullptr, 0.0f);
        }).join();
    }
    editor.open = true;
    return attached ? 1 : 0;
}

void editor_close() {
    editor.windows.detach();
    editor.open = false;
}

void copy_text(void* ptr, const char* text) {
    if (ptr != nullptr) {
        std::strcpy(static_cast<char*>(ptr), text);
    }
}

const char* effect_name() {
    switch (editor.mode) {
    case Mode::flat:
        return "";
    case Mode::dialog:
        return "Test Dialog";
    case Mode::shell:
        return "Test Shell";
    case Mode::shell_resize:
        return "Shell Resize";
    case Mode::legacy:
        return "Caf\xe9 M\xfcnchen \x80";
    default:
        return "Test Still";
    }
}

std::intptr_t shell_next(void* ptr) {
    if (editor.shell_next >= sizeof shell_classes / sizeof shell_classes[0]) {
        return 0;
    }
    const ClassInfo& info = shell_classes[editor.shell_next++];
    copy_text(ptr, info.name);
    return info.unique_id;
}

std::intptr_t dispatcher(vst2::Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr,
                         float) {
    switch (opcode) {
    case vst2::op_get_category:
        return editor.mode == Mode::shell ? vst2::category_shell : 1;
    case vst2::op_get_effect_name:
        copy_text(ptr, effect_name());
        return 1;
    case vst2::op_get_product_string:
        copy_text(ptr, editor.mode == Mode::flat ? "Test Flat Product" : "Fixture Product");
        return 1;
    case vst2::op_get_vendor_string:
        if (editor.mode == Mode::legacy && ptr != nullptr) {
            std::memset(ptr, 'V', vst2::name_buffer_bytes); // no terminating zero
            return 1;
        }
        copy_text(ptr, editor.mode == Mode::flat ? "" : "Quillarby Tests");
        return 1;
    case vst2::op_shell_next_class:
        return editor.mode == Mode::shell ? shell_next(ptr) : 0;
    case vst2::op_editor_get_rect:
        return editor_rect(ptr);
    case vst2::op_editor_open:
        return editor_open(ptr);
    case vst2::op_editor_close:
        editor_close();
        return 1;
    default:
        return 0;
    }
}

std::int32_t unique_id_of(Mode mode) {
    switch (mode) {
    case Mode::flat:
        return four_chars("QFlt");
    case Mode::dialog:
        return four_chars("QDlg");
    case Mode::shell:
        return four_chars("QShl");
    case Mode::legacy:
        return four_chars("QLgc");
    case Mode::no_editor:
        return four_chars("QNoE");
    case Mode::zero_rect:
        return four_chars("QZro");
    case Mode::bad_resize:
        return four_chars("QBad");
    default:
        return four_chars("QSti");
    }
}

vst2::Effect* create_effect(vst2::HostCallback host, bool wrong_magic) {
    if (host == nullptr || host(nullptr, vst2::host_version, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    editor = Editor{};
    editor.host = host;
    editor.mode = mode_from_file_name();
    std::int32_t unique_id = unique_id_of(editor.mode);
    if (editor.mode == Mode::shell) {
        // A shell creates the class the host asks for, or itself.
        const auto requested =
            static_cast<std::int32_t>(host(nullptr, vst2::host_current_id, 0, 0, nullptr, 0.0f));
        for (const ClassInfo& info : shell_classes) {
            if (info.unique_id == requested) {
                editor.mode = info.mode;
                unique_id = info.unique_id;
            }
        }
    }
    effect_record = vst2::Effect{};
    effect_record.magic =
        wrong_magic || editor.mode == Mode::bad_magic ? four_chars("VstQ") : vst2::effect_magic;
    effect_record.dispatcher = dispatcher;
    effect_record.flags = (editor.mode == Mode::no_editor ? 0 : vst2::flag_has_editor) |
                          (editor.mode == Mode::flat ? vst2::flag_is_synth : 0);
    effect_record.unique_id = unique_id;
    effect_record.plugin_version = 1;
    return &effect_record;
}

} // namespace

// The exports are named by the module definition files (one of them calls an entry "main").
extern "C" vst2::Effect* fixture_plugin_main(vst2::HostCallback host) {
    return create_effect(host, false);
}

extern "C" vst2::Effect* fixture_legacy_main(vst2::HostCallback host) {
#ifdef QUILLARBY_VST2_MAIN_ONLY
    return create_effect(host, false);
#else
    return create_effect(host, true);
#endif
}
