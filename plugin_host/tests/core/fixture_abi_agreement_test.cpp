// The host's declarations of the CLAP and VST2 interfaces against the test plug-ins' own
// statements of them: every record's size, every field's or slot's offset and size, and every
// number and identifier text. The test plug-ins are built from their statements only, so a wrong
// slot, opcode or layout on either side stops this file from compiling instead of passing on both
// sides. Compiled in the native build and in the Windows builds (where the layout is the one the
// plug-ins meet).

#include "../../testplugins/clap_fixture_abi.h"
#include "../../testplugins/vst2_fixture_abi.h"
#include "clap_abi.h"
#include "vst2_abi.h"

#include <cstddef>
#include <string_view>

namespace {

namespace host_clap = quillarby::plugin_host::clap;
namespace fixture_clap = quillarby::testplugins::clap_abi;
namespace host_vst2 = quillarby::plugin_host::vst2;
namespace fixture_vst2 = quillarby::testplugins::vst2_abi;

// Compares the whole record, which also catches an extra member at the end that no field check
// mentions. The semicolon is left to the place of use. The `#` operators put both type names into
// the message, so a failed build names the pair.
#define SAME_RECORD(host_type, fixture_type)                                                       \
    static_assert(sizeof(host_type) == sizeof(fixture_type) &&                                     \
                      alignof(host_type) == alignof(fixture_type),                                 \
                  #host_type " and " #fixture_type " differ in size")

// Position and width are compared, not the type: two function pointers with different signatures
// pass as long as they sit in the same slot. The field names are separate arguments because the
// two sides often name the same slot differently.
#define SAME_FIELD(host_type, host_field, fixture_type, fixture_field)                             \
    static_assert(offsetof(host_type, host_field) == offsetof(fixture_type, fixture_field) &&      \
                      sizeof(host_type::host_field) == sizeof(fixture_type::fixture_field),        \
                  #host_type "::" #host_field " and " #fixture_type "::" #fixture_field " differ")

// Going through string_view compares the characters; comparing the raw texts could compare
// addresses instead. Both arguments must be constant expressions.
#define SAME_TEXT(host_text, fixture_text)                                                         \
    static_assert(std::string_view(host_text) == std::string_view(fixture_text),                   \
                  #host_text " and " #fixture_text " differ")

// The values are compared after the usual arithmetic conversions, so the two constants may have
// different integer types. The parentheses keep an argument with operators in one piece.
#define SAME_NUMBER(host_value, fixture_value)                                                     \
    static_assert((host_value) == (fixture_value), #host_value " and " #fixture_value " differ")

// --- CLAP ---

SAME_RECORD(host_clap::Version, fixture_clap::VersionTriple);
// A swap of two equally wide members leaves the record size unchanged, which is why each one is
// checked by name: with 4-byte numbers, an exchanged major and minor would sit at offsets 4 and 0.
SAME_FIELD(host_clap::Version, major, fixture_clap::VersionTriple, major);
SAME_FIELD(host_clap::Version, minor, fixture_clap::VersionTriple, minor);
SAME_FIELD(host_clap::Version, revision, fixture_clap::VersionTriple, revision);

SAME_RECORD(host_clap::PluginEntry, fixture_clap::EntryRecord);
// The version is embedded by value, so its size decides where the function pointers begin. Three
// 4-byte numbers take 12 bytes; with 8-byte pointers init follows at offset 16 after padding, with
// 4-byte pointers at 12.
SAME_FIELD(host_clap::PluginEntry, clap_version, fixture_clap::EntryRecord, version);
SAME_FIELD(host_clap::PluginEntry, init, fixture_clap::EntryRecord, init);
// init, deinit and get_factory are equally wide, so only their offsets reveal a changed order.
SAME_FIELD(host_clap::PluginEntry, deinit, fixture_clap::EntryRecord, deinit);
SAME_FIELD(host_clap::PluginEntry, get_factory, fixture_clap::EntryRecord, get_factory);

SAME_RECORD(host_clap::PluginDescriptor, fixture_clap::DescriptorRecord);
// Two different versions live in this record: the interface version here, and the plug-in's own
// version text further down, which the fixture calls version_text.
SAME_FIELD(host_clap::PluginDescriptor, clap_version, fixture_clap::DescriptorRecord, version);
SAME_FIELD(host_clap::PluginDescriptor, id, fixture_clap::DescriptorRecord, id);
SAME_FIELD(host_clap::PluginDescriptor, name, fixture_clap::DescriptorRecord, name);
SAME_FIELD(host_clap::PluginDescriptor, vendor, fixture_clap::DescriptorRecord, vendor);
// These links are not set by the descriptor helper of the loader test, but they still take up
// slots; dropping one would shift version, description and features.
SAME_FIELD(host_clap::PluginDescriptor, url, fixture_clap::DescriptorRecord, url);
SAME_FIELD(host_clap::PluginDescriptor, manual_url, fixture_clap::DescriptorRecord, manual_url);
SAME_FIELD(host_clap::PluginDescriptor, support_url, fixture_clap::DescriptorRecord, support_url);
// The host's `version` pairs with version_text, not with the fixture's `version`, which is the
// numeric triple at the start.
SAME_FIELD(host_clap::PluginDescriptor, version, fixture_clap::DescriptorRecord, version_text);
SAME_FIELD(host_clap::PluginDescriptor, description, fixture_clap::DescriptorRecord, description);
// Last in the record and itself a pointer to a list, so only the pointer's place is checked here,
// not how the list ends.
SAME_FIELD(host_clap::PluginDescriptor, features, fixture_clap::DescriptorRecord, features);

SAME_RECORD(host_clap::PluginFactory, fixture_clap::FactoryRecord);
// The fixture uses shorter names for the three factory functions; the pairing follows their role
// in the call sequence: count, then descriptor by index, then create by id.
SAME_FIELD(host_clap::PluginFactory, get_plugin_count, fixture_clap::FactoryRecord, count);
SAME_FIELD(host_clap::PluginFactory, get_plugin_descriptor, fixture_clap::FactoryRecord,
           descriptor);
SAME_FIELD(host_clap::PluginFactory, create_plugin, fixture_clap::FactoryRecord, create);

SAME_RECORD(host_clap::Host, fixture_clap::HostRecord);
// This record goes the other way: the host fills it and the plug-in reads it, so an error here
// would surface inside the plug-in's code.
SAME_FIELD(host_clap::Host, clap_version, fixture_clap::HostRecord, version);
SAME_FIELD(host_clap::Host, host_data, fixture_clap::HostRecord, host_data);
SAME_FIELD(host_clap::Host, name, fixture_clap::HostRecord, name);
SAME_FIELD(host_clap::Host, vendor, fixture_clap::HostRecord, vendor);
SAME_FIELD(host_clap::Host, url, fixture_clap::HostRecord, url);
// Same naming trap as in the descriptor: the text version on the host side is version_text in the
// fixture.
SAME_FIELD(host_clap::Host, version, fixture_clap::HostRecord, version_text);
// From here on the members are functions that the plug-in calls. Exchanging request_restart,
// request_process and request_callback would still compile on both sides, and the wrong request
// would reach the host.
SAME_FIELD(host_clap::Host, get_extension, fixture_clap::HostRecord, get_extension);
SAME_FIELD(host_clap::Host, request_restart, fixture_clap::HostRecord, request_restart);
SAME_FIELD(host_clap::Host, request_process, fixture_clap::HostRecord, request_process);
SAME_FIELD(host_clap::Host, request_callback, fixture_clap::HostRecord, request_callback);

SAME_RECORD(host_clap::Plugin, fixture_clap::PluginRecord);
// Filled by the plug-in and called by the host. The pointers at the front shift the whole function
// table if one is missing.
SAME_FIELD(host_clap::Plugin, desc, fixture_clap::PluginRecord, descriptor);
SAME_FIELD(host_clap::Plugin, plugin_data, fixture_clap::PluginRecord, plugin_data);
SAME_FIELD(host_clap::Plugin, init, fixture_clap::PluginRecord, init);
SAME_FIELD(host_clap::Plugin, destroy, fixture_clap::PluginRecord, destroy);
// The fake plug-in of the loader test leaves the slots from activate to process unset, but they
// have to be declared: without one of them get_extension and on_main_thread would be called
// through the wrong pointer.
SAME_FIELD(host_clap::Plugin, activate, fixture_clap::PluginRecord, activate);
SAME_FIELD(host_clap::Plugin, deactivate, fixture_clap::PluginRecord, deactivate);
SAME_FIELD(host_clap::Plugin, start_processing, fixture_clap::PluginRecord, start_processing);
SAME_FIELD(host_clap::Plugin, stop_processing, fixture_clap::PluginRecord, stop_processing);
SAME_FIELD(host_clap::Plugin, reset, fixture_clap::PluginRecord, reset);
SAME_FIELD(host_clap::Plugin, process, fixture_clap::PluginRecord, process);
SAME_FIELD(host_clap::Plugin, get_extension, fixture_clap::PluginRecord, get_extension);
SAME_FIELD(host_clap::Plugin, on_main_thread, fixture_clap::PluginRecord, on_main_thread);

SAME_RECORD(host_clap::Window, fixture_clap::WindowRecord);
// The api text tells which kind of handle follows, so both sides have to find it in the same place
// before the handle can be interpreted.
SAME_FIELD(host_clap::Window, api, fixture_clap::WindowRecord, api);
SAME_FIELD(host_clap::Window, win32, fixture_clap::WindowRecord, handle);

SAME_RECORD(host_clap::GuiResizeHints, fixture_clap::ResizeHintsRecord);
// Three one-byte flags are followed by padding before the 4-byte aspect numbers, which puts
// aspect_ratio_width at offset 4 and makes the record 12 bytes long. A flag stored as a 4-byte
// integer on one side would fail on size at once.
SAME_FIELD(host_clap::GuiResizeHints, can_resize_horizontally, fixture_clap::ResizeHintsRecord,
           horizontal);
SAME_FIELD(host_clap::GuiResizeHints, can_resize_vertically, fixture_clap::ResizeHintsRecord,
           vertical);
SAME_FIELD(host_clap::GuiResizeHints, preserve_aspect_ratio, fixture_clap::ResizeHintsRecord,
           keep_aspect);
SAME_FIELD(host_clap::GuiResizeHints, aspect_ratio_width, fixture_clap::ResizeHintsRecord,
           aspect_width);
SAME_FIELD(host_clap::GuiResizeHints, aspect_ratio_height, fixture_clap::ResizeHintsRecord,
           aspect_height);

SAME_RECORD(host_clap::PluginGui, fixture_clap::PluginGuiTable);
// The longest function table, where a missing or exchanged slot is easiest to overlook. With
// 8-byte pointers set_parent, the eleventh slot, lies at offset 80 and hide, the fifteenth, at
// 112.
SAME_FIELD(host_clap::PluginGui, is_api_supported, fixture_clap::PluginGuiTable, is_api_supported);
SAME_FIELD(host_clap::PluginGui, get_preferred_api, fixture_clap::PluginGuiTable,
           get_preferred_api);
SAME_FIELD(host_clap::PluginGui, create, fixture_clap::PluginGuiTable, create);
SAME_FIELD(host_clap::PluginGui, destroy, fixture_clap::PluginGuiTable, destroy);
SAME_FIELD(host_clap::PluginGui, set_scale, fixture_clap::PluginGuiTable, set_scale);
SAME_FIELD(host_clap::PluginGui, get_size, fixture_clap::PluginGuiTable, get_size);
SAME_FIELD(host_clap::PluginGui, can_resize, fixture_clap::PluginGuiTable, can_resize);
SAME_FIELD(host_clap::PluginGui, get_resize_hints, fixture_clap::PluginGuiTable, get_resize_hints);
// adjust_size and set_size stand side by side, and one takes pointers where the other takes
// values; calling one through the other's slot would misread the arguments.
SAME_FIELD(host_clap::PluginGui, adjust_size, fixture_clap::PluginGuiTable, adjust_size);
SAME_FIELD(host_clap::PluginGui, set_size, fixture_clap::PluginGuiTable, set_size);
SAME_FIELD(host_clap::PluginGui, set_parent, fixture_clap::PluginGuiTable, set_parent);
SAME_FIELD(host_clap::PluginGui, set_transient, fixture_clap::PluginGuiTable, set_transient);
SAME_FIELD(host_clap::PluginGui, suggest_title, fixture_clap::PluginGuiTable, suggest_title);
// show and hide share one signature, so the compiler could not notice an exchange at the call.
SAME_FIELD(host_clap::PluginGui, show, fixture_clap::PluginGuiTable, show);
SAME_FIELD(host_clap::PluginGui, hide, fixture_clap::PluginGuiTable, hide);

SAME_RECORD(host_clap::PluginTimerSupport, fixture_clap::PluginTimerTable);
// A table with one slot: the offset is 0 on both sides, so the record check above is what would
// notice an added member.
SAME_FIELD(host_clap::PluginTimerSupport, on_timer, fixture_clap::PluginTimerTable, on_timer);

SAME_RECORD(host_clap::HostThreadCheck, fixture_clap::HostThreadCheckTable);
// Both questions take the same argument and return bool; exchanged slots would swap the answers
// without a type error.
SAME_FIELD(host_clap::HostThreadCheck, is_main_thread, fixture_clap::HostThreadCheckTable,
           is_main_thread);
SAME_FIELD(host_clap::HostThreadCheck, is_audio_thread, fixture_clap::HostThreadCheckTable,
           is_audio_thread);

SAME_RECORD(host_clap::HostTimerSupport, fixture_clap::HostTimerTable);
// The two functions differ in their last argument, a pointer to receive the id against an id by
// value, so an exchange would make a small number be used as an address, or the reverse.
SAME_FIELD(host_clap::HostTimerSupport, register_timer, fixture_clap::HostTimerTable,
           register_timer);
SAME_FIELD(host_clap::HostTimerSupport, unregister_timer, fixture_clap::HostTimerTable,
           unregister_timer);

SAME_RECORD(host_clap::HostGui, fixture_clap::HostGuiTable);
SAME_FIELD(host_clap::HostGui, resize_hints_changed, fixture_clap::HostGuiTable,
           resize_hints_changed);
SAME_FIELD(host_clap::HostGui, request_resize, fixture_clap::HostGuiTable, request_resize);
// Same signature for show and hide again, while the host answers them differently: true for show
// and false for hide in the callback test.
SAME_FIELD(host_clap::HostGui, request_show, fixture_clap::HostGuiTable, request_show);
SAME_FIELD(host_clap::HostGui, request_hide, fixture_clap::HostGuiTable, request_hide);
SAME_FIELD(host_clap::HostGui, closed, fixture_clap::HostGuiTable, closed);

// Here the record check is applied to a plain integer type. It pins width and alignment, but would
// not notice a change of signedness.
SAME_RECORD(host_clap::clap_id, std::uint32_t);
// These texts are looked up by comparison at run time. One differing character would not break a
// call but return null, and the run would end as a missing factory or a missing editor.
SAME_TEXT(host_clap::plugin_factory_id, fixture_clap::factory_id);
SAME_TEXT(host_clap::gui_extension_id, fixture_clap::gui_id);
SAME_TEXT(host_clap::timer_support_extension_id, fixture_clap::timer_support_id);
SAME_TEXT(host_clap::thread_check_extension_id, fixture_clap::thread_check_id);
SAME_TEXT(host_clap::window_api_win32, fixture_clap::win32_api);

// --- VST2 ---

SAME_RECORD(host_vst2::AEffect, fixture_vst2::Effect);
// The 4-byte magic comes first; with 8-byte pointers the dispatcher follows at offset 8, with
// 4-byte pointers at 4, so the pointer width of the build changes the layout being compared.
SAME_FIELD(host_vst2::AEffect, magic, fixture_vst2::Effect, magic);
SAME_FIELD(host_vst2::AEffect, dispatcher, fixture_vst2::Effect, dispatcher);
// The accumulating variant, separate from processReplacing further down. The fixture's name makes
// the difference explicit, and the two must not be paired with each other.
SAME_FIELD(host_vst2::AEffect, process, fixture_vst2::Effect, process_accumulating);
SAME_FIELD(host_vst2::AEffect, setParameter, fixture_vst2::Effect, set_parameter);
SAME_FIELD(host_vst2::AEffect, getParameter, fixture_vst2::Effect, get_parameter);
// Four counts of equal width in a row: exchanging two of them would keep the record size and
// merely report, say, inputs as outputs.
SAME_FIELD(host_vst2::AEffect, numPrograms, fixture_vst2::Effect, program_count);
SAME_FIELD(host_vst2::AEffect, numParams, fixture_vst2::Effect, parameter_count);
SAME_FIELD(host_vst2::AEffect, numInputs, fixture_vst2::Effect, input_count);
SAME_FIELD(host_vst2::AEffect, numOutputs, fixture_vst2::Effect, output_count);
SAME_FIELD(host_vst2::AEffect, flags, fixture_vst2::Effect, flags);
// Reserved members carry no agreed meaning here but hold their place; the fixture tells them apart
// by owner, host first and plug-in second.
SAME_FIELD(host_vst2::AEffect, reserved1, fixture_vst2::Effect, host_reserved);
SAME_FIELD(host_vst2::AEffect, reserved2, fixture_vst2::Effect, plugin_reserved);
SAME_FIELD(host_vst2::AEffect, initialDelay, fixture_vst2::Effect, initial_delay);
SAME_FIELD(host_vst2::AEffect, realQualities, fixture_vst2::Effect, real_qualities);
SAME_FIELD(host_vst2::AEffect, offQualities, fixture_vst2::Effect, off_qualities);
// A floating-point ratio next to integers of the same width: this check would accept an integer in
// its place, since only offset and size count.
SAME_FIELD(host_vst2::AEffect, ioRatio, fixture_vst2::Effect, io_ratio);
SAME_FIELD(host_vst2::AEffect, object, fixture_vst2::Effect, plugin_object);
SAME_FIELD(host_vst2::AEffect, user, fixture_vst2::Effect, user_data);
// unique_id and plugin_version are both plain numbers, so an exchange would show only through the
// offsets.
SAME_FIELD(host_vst2::AEffect, uniqueID, fixture_vst2::Effect, unique_id);
SAME_FIELD(host_vst2::AEffect, version, fixture_vst2::Effect, plugin_version);
SAME_FIELD(host_vst2::AEffect, processReplacing, fixture_vst2::Effect, process_replacing);
SAME_FIELD(host_vst2::AEffect, processDoubleReplacing, fixture_vst2::Effect,
           process_double_replacing);
// For an array member sizeof covers its full length, so this compares how much tail room both
// sides keep.
SAME_FIELD(host_vst2::AEffect, future, fixture_vst2::Effect, padding);

SAME_RECORD(host_vst2::ERect, fixture_vst2::EditorRect);
// The order is top, left, bottom, right, not left before top. With 2-byte numbers they lie at 0,
// 2, 4 and 6; a side that assumed another order would compute a wrong width and height.
SAME_FIELD(host_vst2::ERect, top, fixture_vst2::EditorRect, top);
SAME_FIELD(host_vst2::ERect, left, fixture_vst2::EditorRect, left);
SAME_FIELD(host_vst2::ERect, bottom, fixture_vst2::EditorRect, bottom);
SAME_FIELD(host_vst2::ERect, right, fixture_vst2::EditorRect, right);

SAME_NUMBER(host_vst2::kEffectMagic, fixture_vst2::effect_magic);
// Flags are compared as complete mask values, so a bit number on one side and a mask on the other
// would not match.
SAME_NUMBER(host_vst2::effFlagsHasEditor, fixture_vst2::flag_has_editor);
SAME_NUMBER(host_vst2::effFlagsIsSynth, fixture_vst2::flag_is_synth);
SAME_NUMBER(host_vst2::kPlugCategShell, fixture_vst2::category_shell);
// The length has to agree because one side supplies the buffer and the other writes the name into
// it; a larger number on the writing side would run past the end.
SAME_NUMBER(host_vst2::string_buffer_bytes, fixture_vst2::name_buffer_bytes);

// All these requests pass through the single dispatcher function and differ only by number. A
// wrong one is still a valid call, so nothing but this comparison would reveal it at build time.
SAME_NUMBER(host_vst2::effOpen, fixture_vst2::op_open);
SAME_NUMBER(host_vst2::effClose, fixture_vst2::op_close);
SAME_NUMBER(host_vst2::effSetSampleRate, fixture_vst2::op_set_sample_rate);
SAME_NUMBER(host_vst2::effSetBlockSize, fixture_vst2::op_set_block_size);
SAME_NUMBER(host_vst2::effMainsChanged, fixture_vst2::op_mains_changed);
// The editor requests have neighbouring roles: exchanged numbers for open and close, for example,
// would leave a window without content instead of producing an error.
SAME_NUMBER(host_vst2::effEditGetRect, fixture_vst2::op_editor_get_rect);
SAME_NUMBER(host_vst2::effEditOpen, fixture_vst2::op_editor_open);
SAME_NUMBER(host_vst2::effEditClose, fixture_vst2::op_editor_close);
SAME_NUMBER(host_vst2::effEditIdle, fixture_vst2::op_editor_idle);
SAME_NUMBER(host_vst2::effGetPlugCategory, fixture_vst2::op_get_category);
// The three name requests all return text, so a mix-up would yield a plausible but wrong name.
SAME_NUMBER(host_vst2::effGetEffectName, fixture_vst2::op_get_effect_name);
SAME_NUMBER(host_vst2::effGetVendorString, fixture_vst2::op_get_vendor_string);
SAME_NUMBER(host_vst2::effGetProductString, fixture_vst2::op_get_product_string);
SAME_NUMBER(host_vst2::effShellGetNextPlugin, fixture_vst2::op_shell_next_class);

// Numbers for the opposite direction, from the plug-in to the host. They form their own series, so
// a value may occur here and among the dispatcher requests with another meaning.
SAME_NUMBER(host_vst2::audioMasterVersion, fixture_vst2::host_version);
SAME_NUMBER(host_vst2::audioMasterCurrentId, fixture_vst2::host_current_id);
SAME_NUMBER(host_vst2::audioMasterSizeWindow, fixture_vst2::host_size_window);
// Sample rate and block size are both answered with a number, so exchanged opcodes would hand the
// plug-in the wrong quantity without a visible failure.
SAME_NUMBER(host_vst2::audioMasterGetSampleRate, fixture_vst2::host_sample_rate);
SAME_NUMBER(host_vst2::audioMasterGetBlockSize, fixture_vst2::host_block_size);
SAME_NUMBER(host_vst2::audioMasterGetCurrentProcessLevel, fixture_vst2::host_process_level);
SAME_NUMBER(host_vst2::audioMasterGetVendorString, fixture_vst2::host_vendor_string);
SAME_NUMBER(host_vst2::audioMasterGetProductString, fixture_vst2::host_product_string);
SAME_NUMBER(host_vst2::audioMasterGetVendorVersion, fixture_vst2::host_vendor_version);
SAME_NUMBER(host_vst2::audioMasterCanDo, fixture_vst2::host_can_do);
SAME_NUMBER(host_vst2::audioMasterGetLanguage, fixture_vst2::host_language);

} // namespace
