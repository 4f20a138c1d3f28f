/*
 * Fixes the binary contract through which the host and a VST3 module call each other. A module's
 * factory describes its classes in fixed-size records and creates objects by 16-byte ids; from any
 * object, queryInterface with one of the ids below leads to its other interfaces. The plug-in
 * implements some interfaces and calls back into others, such as the host application, component
 * handler and plug frame. Nothing here runs apart from the constant building of the ids, but the
 * order of fields and methods is behaviour: moving one makes a call or a read land in the wrong
 * place without a link error. The size checks guard the records only, not the method order.
 */
#pragma once

// Our declarations of the part of the VST3 binary interface that the host uses, written from the
// published interface facts: interface ids, the slot order of every interface's methods and the
// layouts of the records it exchanges. Interfaces are abstract classes with only pure virtual
// methods and no destructor, so that their virtual tables are the COM-compatible tables the
// published interface specifies (one table pointer first, methods in declaration order).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(_WIN32)
// Matters on 32-bit x86, where the called function removes its own arguments and a mismatch
// corrupts the stack; x64 Windows has a single default convention and the compiler ignores the
// keyword.
#define QUILLARBY_VST3_CALL __stdcall
#else
#define QUILLARBY_VST3_CALL
#endif

namespace quillarby::plugin_host::vst3 {

using tresult = std::int32_t;
using TBool = std::uint8_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char*;
using TUID = char[16];
using ParamID = std::uint32_t;
using ParamValue = double;

// Success is 0, so a result must be compared with kResultOk; used as a condition, it would be true
// on failure.
inline constexpr tresult kResultOk = 0;
// Not an error code but a plain "no". It is positive, so a test for negative values alone would
// take it for success.
inline constexpr tresult kResultFalse = 1;
// This and the next value are the COM codes E_INVALIDARG and E_NOINTERFACE. Their top bit is set,
// so they are negative as signed 32-bit results.
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);

// A 16-byte id in its memory form. On Windows the published ids are COM GUIDs: the first of the
// four published 32-bit words is stored little-endian, the second as two little-endian halves
// (high half first), the last two big-endian.
struct Uid {
    // Raw bytes, not text: zeros may occur anywhere, so ids must be compared over all 16 bytes and
    // never with string functions.
    std::array<char, 16> bytes;

    // Gives the pointer form that TUID and FIDString parameters take. It points into this object
    // and is valid only as long as the object is.
    const char* data() const { return bytes.data(); }
};

// Runs at compile time for the constants below, so the ids are ready before any dynamic
// initialisation.
constexpr Uid com_uid(std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t w4) {
    Uid uid{};
    const auto byte = [](std::uint32_t word, int shift) {
        // The mask leaves one byte, and going through unsigned char keeps its bit pattern where
        // char is signed.
        return static_cast<char>(static_cast<unsigned char>((word >> shift) & 0xFFu));
    };
    // The words 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00 become the bytes 44 33 22 11, 66 55
    // 88 77, 99 AA BB CC, DD EE FF 00. The second word's shifts of 16, 24, 0, 8 keep its halves in
    // order and swap the bytes within each.
    uid.bytes = {byte(w1, 0),  byte(w1, 8),  byte(w1, 16), byte(w1, 24), byte(w2, 16), byte(w2, 24),
                 byte(w2, 0),  byte(w2, 8),  byte(w3, 24), byte(w3, 16), byte(w3, 8),  byte(w3, 0),
                 byte(w4, 24), byte(w4, 16), byte(w4, 8),  byte(w4, 0)};
    return uid;
}

// The published interface ids, as their four 32-bit words.
inline constexpr Uid funknown_iid = com_uid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
// The three factory ids name successive extensions of one interface. A factory has to be asked for
// each by id, since an older one has no methods in the added slots.
inline constexpr Uid plugin_factory_iid = com_uid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr Uid plugin_factory2_iid = com_uid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr Uid plugin_factory3_iid = com_uid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
inline constexpr Uid plugin_base_iid = com_uid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr Uid component_iid = com_uid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline constexpr Uid audio_processor_iid = com_uid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr Uid edit_controller_iid = com_uid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr Uid connection_point_iid = com_uid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
inline constexpr Uid plug_view_iid = com_uid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr Uid plug_frame_iid = com_uid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
inline constexpr Uid host_application_iid = com_uid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
inline constexpr Uid component_handler_iid =
    com_uid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline constexpr Uid bstream_iid = com_uid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline constexpr Uid message_iid = com_uid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
inline constexpr Uid attribute_list_iid = com_uid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

// Pairs a name with an id held elsewhere. The pointer isn't owned; in the table below it refers to
// constants that live as long as the program.
struct NamedUid {
    std::string_view name;
    const Uid* uid;
};

// Every interface id the host uses, by its published interface name.
inline constexpr std::array<NamedUid, 16> interface_ids{{
    {"FUnknown", &funknown_iid},
    {"IPluginFactory", &plugin_factory_iid},
    {"IPluginFactory2", &plugin_factory2_iid},
    {"IPluginFactory3", &plugin_factory3_iid},
    {"IPluginBase", &plugin_base_iid},
    {"IComponent", &component_iid},
    {"IAudioProcessor", &audio_processor_iid},
    {"IEditController", &edit_controller_iid},
    {"IConnectionPoint", &connection_point_iid},
    {"IPlugView", &plug_view_iid},
    {"IPlugFrame", &plug_frame_iid},
    {"IHostApplication", &host_application_iid},
    {"IComponentHandler", &component_handler_iid},
    {"IBStream", &bstream_iid},
    {"IMessage", &message_iid},
    {"IAttributeList", &attribute_list_iid},
}};

// --- records ---

struct PFactoryInfo {
    // The text fields of these records are fixed arrays that the plug-in fills. Nothing in the
    // layout guarantees a terminating zero, so reads should be bounded by the array size.
    char vendor[64];
    char url[256];
    char email[128];
    std::int32_t flags;
};

// The smallest class record: 16 id bytes, a 4-byte count, then 32 and 64 bytes of text make 116,
// with no padding.
struct PClassInfo {
    TUID cid;
    std::int32_t cardinality;
    char category[32];
    char name[64];
};

// Its first 116 bytes are laid out exactly as PClassInfo; the extra fields follow from there.
struct PClassInfo2 {
    TUID cid;
    std::int32_t cardinality;
    char category[32];
    char name[64];
    std::uint32_t class_flags;
    char sub_categories[128];
    char vendor[64];
    char version[64];
    char sdk_version[64];
};

// Only the fields before the name match the 8-bit records. The name takes 128 bytes here instead
// of 64, which moves class_flags from 116 to 180, and the category and sub-categories stay 8-bit
// text.
struct PClassInfoW {
    TUID cid;
    std::int32_t cardinality;
    char category[32];
    // The length counts 16-bit units, so a character outside the basic plane uses two of the 64.
    TChar name[64];
    std::uint32_t class_flags;
    char sub_categories[128];
    TChar vendor[64];
    TChar version[64];
    TChar sdk_version[64];
};

// Holds edges, not a size: the width is right - left and the height is bottom - top, and left and
// top need not be 0. The order also differs from the VST2 rectangle, which puts top first.
struct ViewRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// The three integers end at byte 12, and the double needs 8-byte alignment, so 4 padding bytes put
// sample_rate at 16.
struct ProcessSetup {
    std::int32_t process_mode;
    std::int32_t symbolic_sample_size;
    std::int32_t max_samples_per_block;
    double sample_rate;
};

// These checks stop the build when a changed field, type or packing setting would shift what a
// plug-in reads or writes.
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, class_flags) == 116 &&
              offsetof(PClassInfo2, sub_categories) == 120 &&
              offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, name) == 52 &&
              offsetof(PClassInfoW, class_flags) == 180 &&
              offsetof(PClassInfoW, sub_categories) == 184 &&
              offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, version) == 440);
static_assert(sizeof(ViewRect) == 16);
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sample_rate) == 16);
// TChar must be two bytes on every platform, which wchar_t isn't, and TBool must be one byte as it
// is passed by value.
static_assert(sizeof(TChar) == 2 && sizeof(TBool) == 1);

// --- interfaces, methods in slot order ---

class IPlugView;
class IPlugFrame;
class IComponentHandler;
class IAttributeList;

// The base of every interface here; its three methods take slots 0 to 2, so a derived interface's
// own methods start at slot 3 or later. Objects are reference counted and have no destructor to
// call: a holder gives up its reference with release and must never use delete.
class FUnknown {
public:
    // The array parameter is really a pointer to 16 bytes. By COM convention a successful call
    // stores a pointer that already carries a reference, which the caller must release.
    virtual tresult QUILLARBY_VST3_CALL queryInterface(const TUID iid, void** obj) = 0;
    virtual std::uint32_t QUILLARBY_VST3_CALL addRef() = 0;
    virtual std::uint32_t QUILLARBY_VST3_CALL release() = 0;
};

// Carries saved state between a component, its controller and the host, as the setState and
// getState methods below take it.
class IBStream : public FUnknown {
public:
    // The published declaration lets callers leave out the count pointer, so an implementation
    // must test it for null before storing the number of bytes moved. The same goes for write and
    // for the result of seek.
    virtual tresult QUILLARBY_VST3_CALL read(void* buffer, std::int32_t bytes,
                                             std::int32_t* bytes_read) = 0;
    virtual tresult QUILLARBY_VST3_CALL write(void* buffer, std::int32_t bytes,
                                              std::int32_t* bytes_written) = 0;
    // The mode is one of the three seek constants below. An offset may be negative when it counts
    // from the current position or the end.
    virtual tresult QUILLARBY_VST3_CALL seek(std::int64_t position, std::int32_t mode,
                                             std::int64_t* result) = 0;
    virtual tresult QUILLARBY_VST3_CALL tell(std::int64_t* position) = 0;
};

inline constexpr std::int32_t seek_set = 0;
inline constexpr std::int32_t seek_current = 1;
inline constexpr std::int32_t seek_end = 2;

// Adds slots 3 and 4, which both components and controllers inherit. A successful initialize has
// to be paired with terminate before the last release.
class IPluginBase : public FUnknown {
public:
    virtual tresult QUILLARBY_VST3_CALL initialize(FUnknown* context) = 0;
    virtual tresult QUILLARBY_VST3_CALL terminate() = 0;
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult QUILLARBY_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
    virtual std::int32_t QUILLARBY_VST3_CALL countClasses() = 0;
    // The index runs from 0 to countClasses() - 1.
    virtual tresult QUILLARBY_VST3_CALL getClassInfo(std::int32_t index, PClassInfo* info) = 0;
    // Both ids are passed as FIDString but are 16 raw bytes rather than zero-terminated names;
    // Uid::data() gives the right form.
    virtual tresult QUILLARBY_VST3_CALL createInstance(FIDString cid, FIDString iid,
                                                       void** obj) = 0;
};

// Adds slot 7. Calling it through a cast from a plain IPluginFactory would read past that
// factory's table, so the pointer must come from queryInterface.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult QUILLARBY_VST3_CALL getClassInfo2(std::int32_t index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult QUILLARBY_VST3_CALL getClassInfoUnicode(std::int32_t index,
                                                            PClassInfoW* info) = 0;
    // Slot 9, after the Unicode query in slot 8. It passes the host's object to the factory
    // itself, apart from the context each created object gets in initialize.
    virtual tresult QUILLARBY_VST3_CALL setHostContext(FUnknown* context) = 0;
};

// Arguments the host never passes are declared by their published sizes; the references of the
// published declarations are pointers in the binary interface.
class IComponent : public IPluginBase {
public:
    // Writes 16 bytes through the pointer, so the caller must provide a full TUID. The id can then
    // go to the factory's createInstance to make a separate controller.
    virtual tresult QUILLARBY_VST3_CALL getControllerClassId(TUID class_id) = 0;
    virtual tresult QUILLARBY_VST3_CALL setIoMode(std::int32_t mode) = 0;
    virtual std::int32_t QUILLARBY_VST3_CALL getBusCount(std::int32_t type,
                                                         std::int32_t direction) = 0;
    virtual tresult QUILLARBY_VST3_CALL getBusInfo(std::int32_t type, std::int32_t direction,
                                                   std::int32_t index, void* bus) = 0;
    virtual tresult QUILLARBY_VST3_CALL getRoutingInfo(void* in_info, void* out_info) = 0;
    virtual tresult QUILLARBY_VST3_CALL activateBus(std::int32_t type, std::int32_t direction,
                                                    std::int32_t index, TBool state) = 0;
    // The one-byte flag is 0 or 1; processing setup belongs before activation.
    virtual tresult QUILLARBY_VST3_CALL setActive(TBool state) = 0;
    virtual tresult QUILLARBY_VST3_CALL setState(IBStream* state) = 0;
    virtual tresult QUILLARBY_VST3_CALL getState(IBStream* state) = 0;
};

// Derives from FUnknown and not from IComponent, although one object usually offers both. It has a
// table of its own, so it must be reached with queryInterface and not with a cast.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult QUILLARBY_VST3_CALL setBusArrangements(std::uint64_t* inputs,
                                                           std::int32_t input_count,
                                                           std::uint64_t* outputs,
                                                           std::int32_t output_count) = 0;
    virtual tresult QUILLARBY_VST3_CALL getBusArrangement(std::int32_t direction,
                                                          std::int32_t index,
                                                          std::uint64_t* arrangement) = 0;
    virtual tresult QUILLARBY_VST3_CALL canProcessSampleSize(std::int32_t sample_size) = 0;
    virtual std::uint32_t QUILLARBY_VST3_CALL getLatencySamples() = 0;
    // The record is a reference in the published declaration, so a null pointer is not a valid
    // argument.
    virtual tresult QUILLARBY_VST3_CALL setupProcessing(ProcessSetup* setup) = 0;
    virtual tresult QUILLARBY_VST3_CALL setProcessing(TBool state) = 0;
    virtual tresult QUILLARBY_VST3_CALL process(void* data) = 0;
    virtual std::uint32_t QUILLARBY_VST3_CALL getTailSamples() = 0;
};

// Shares initialize and terminate with IComponent but is a separate interface. When both are
// separate objects, each needs its own pair of calls.
class IEditController : public IPluginBase {
public:
    // Takes the state the component wrote, whereas setState in the next slot takes the
    // controller's own. A stream just written must be moved back to its start before it is read
    // here.
    virtual tresult QUILLARBY_VST3_CALL setComponentState(IBStream* state) = 0;
    virtual tresult QUILLARBY_VST3_CALL setState(IBStream* state) = 0;
    virtual tresult QUILLARBY_VST3_CALL getState(IBStream* state) = 0;
    virtual std::int32_t QUILLARBY_VST3_CALL getParameterCount() = 0;
    virtual tresult QUILLARBY_VST3_CALL getParameterInfo(std::int32_t index, void* info) = 0;
    // The text parameter decays to a pointer; the callee relies on room for 128 16-bit units,
    // which is 256 bytes.
    virtual tresult QUILLARBY_VST3_CALL getParamStringByValue(ParamID id, ParamValue value,
                                                              String128 text) = 0;
    virtual tresult QUILLARBY_VST3_CALL getParamValueByString(ParamID id, TChar* text,
                                                              ParamValue* value) = 0;
    virtual ParamValue QUILLARBY_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue value) = 0;
    virtual ParamValue QUILLARBY_VST3_CALL plainParamToNormalized(ParamID id, ParamValue value) = 0;
    virtual ParamValue QUILLARBY_VST3_CALL getParamNormalized(ParamID id) = 0;
    virtual tresult QUILLARBY_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult QUILLARBY_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
    // Returns the pointer directly instead of a result code, so null is the only sign of failure.
    // A returned view carries a reference for the caller to release.
    virtual IPlugView* QUILLARBY_VST3_CALL createView(FIDString name) = 0;
};

// Declared ahead because notify takes a pointer to it while its full definition comes at the end.
class IMessage;

// Links a component and its controller when they are separate objects. Each side must be given the
// other, so a full link takes two connect calls and, later, two disconnect calls.
class IConnectionPoint : public FUnknown {
public:
    virtual tresult QUILLARBY_VST3_CALL connect(IConnectionPoint* other) = 0;
    virtual tresult QUILLARBY_VST3_CALL disconnect(IConnectionPoint* other) = 0;
    virtual tresult QUILLARBY_VST3_CALL notify(IMessage* message) = 0;
};

// The editor's view. A caller asks isPlatformTypeSupported first and passes the same type text to
// attached with a matching native parent; removed must come before that parent is destroyed.
class IPlugView : public FUnknown {
public:
    virtual tresult QUILLARBY_VST3_CALL isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult QUILLARBY_VST3_CALL attached(void* parent, FIDString type) = 0;
    virtual tresult QUILLARBY_VST3_CALL removed() = 0;
    virtual tresult QUILLARBY_VST3_CALL onWheel(float distance) = 0;
    virtual tresult QUILLARBY_VST3_CALL onKeyDown(TChar key, std::int16_t key_code,
                                                  std::int16_t modifiers) = 0;
    virtual tresult QUILLARBY_VST3_CALL onKeyUp(TChar key, std::int16_t key_code,
                                                std::int16_t modifiers) = 0;
    virtual tresult QUILLARBY_VST3_CALL getSize(ViewRect* size) = 0;
    virtual tresult QUILLARBY_VST3_CALL onSize(ViewRect* new_size) = 0;
    virtual tresult QUILLARBY_VST3_CALL onFocus(TBool state) = 0;
    // Gives the view the object it calls for size changes. That frame must outlive its use by the
    // view, and null detaches it.
    virtual tresult QUILLARBY_VST3_CALL setFrame(IPlugFrame* frame) = 0;
    virtual tresult QUILLARBY_VST3_CALL canResize() = 0;
    virtual tresult QUILLARBY_VST3_CALL checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown {
public:
    // Called by the plug-in into the host, the opposite direction to onSize. The view comes as an
    // argument, so one frame object can serve several views.
    virtual tresult QUILLARBY_VST3_CALL resizeView(IPlugView* view, ViewRect* new_size) = 0;
};

class IHostApplication : public FUnknown {
public:
    // An implementation must fit the name and its terminating zero into 128 16-bit units.
    virtual tresult QUILLARBY_VST3_CALL getName(String128 name) = 0;
    virtual tresult QUILLARBY_VST3_CALL createInstance(TUID cid, TUID iid, void** obj) = 0;
};

// Implemented by the host and given to the controller with setComponentHandler, so these calls
// arrive from the plug-in.
class IComponentHandler : public FUnknown {
public:
    virtual tresult QUILLARBY_VST3_CALL beginEdit(ParamID id) = 0;
    virtual tresult QUILLARBY_VST3_CALL performEdit(ParamID id, ParamValue value) = 0;
    virtual tresult QUILLARBY_VST3_CALL endEdit(ParamID id) = 0;
    virtual tresult QUILLARBY_VST3_CALL restartComponent(std::int32_t flags) = 0;
};

// The getters report through a result code and fill an output argument, so a missing key can be
// told from a stored 0.
class IAttributeList : public FUnknown {
public:
    using AttrID = const char*;
    virtual tresult QUILLARBY_VST3_CALL setInt(AttrID id, std::int64_t value) = 0;
    virtual tresult QUILLARBY_VST3_CALL getInt(AttrID id, std::int64_t* value) = 0;
    virtual tresult QUILLARBY_VST3_CALL setFloat(AttrID id, double value) = 0;
    virtual tresult QUILLARBY_VST3_CALL getFloat(AttrID id, double* value) = 0;
    virtual tresult QUILLARBY_VST3_CALL setString(AttrID id, const TChar* text) = 0;
    // The size is in bytes, not characters: a buffer of 128 TChar is passed as 256.
    virtual tresult QUILLARBY_VST3_CALL getString(AttrID id, TChar* text,
                                                  std::uint32_t size_in_bytes) = 0;
    virtual tresult QUILLARBY_VST3_CALL setBinary(AttrID id, const void* data,
                                                  std::uint32_t size_in_bytes) = 0;
    // Unlike getString, this hands out a pointer instead of filling the caller's buffer; the
    // caller must neither change nor free the data.
    virtual tresult QUILLARBY_VST3_CALL getBinary(AttrID id, const void** data,
                                                  std::uint32_t* size_in_bytes) = 0;
};

// Pairs a text id with an attribute list, and is what notify passes between connected objects.
class IMessage : public FUnknown {
public:
    virtual FIDString QUILLARBY_VST3_CALL getMessageID() = 0;
    virtual void QUILLARBY_VST3_CALL setMessageID(FIDString id) = 0;
    // Returns a plain pointer without an added reference, so the caller must not release it and
    // may use it only while holding the message.
    virtual IAttributeList* QUILLARBY_VST3_CALL getAttributes() = 0;
};

// The module's exports.
using InitDllProc = bool(QUILLARBY_VST3_CALL*)();
using GetPluginFactoryProc = IPluginFactory*(QUILLARBY_VST3_CALL*)();
using ExitDllProc = bool(QUILLARBY_VST3_CALL*)();

} // namespace quillarby::plugin_host::vst3
