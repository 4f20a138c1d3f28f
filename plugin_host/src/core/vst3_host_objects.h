#pragma once

#include "host_services.h"
#include "vst3_abi.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::plugin_host::vst3 {

// Neither the stream nor a binary attribute grows past 32 MiB.
inline constexpr std::int64_t max_stored_bytes = 0x2000000;

// Editor sizes the host frame accepts, per side.
inline constexpr std::int32_t min_editor_side = 24;
inline constexpr std::int32_t max_editor_side = 8192;

// What the host frame needs of the window system.
class WindowSizer {
public:
    virtual ~WindowSizer() = default;
    // Resizes without moving, reordering or activating.
    virtual void set_window_size(WindowHandle window, std::int32_t width, std::int32_t height) = 0;
};

// The host context: one object with three faces, application, component handler and editor
// frame, counted with a fixed 1. The run keeps it for the rest of the process, and the context
// owns its window sizer: a plug-in thread may resize the editor through the frame after the run
// that made the context has ended.
class Host final : public IHostApplication, public IComponentHandler, public IPlugFrame {
public:
    explicit Host(std::unique_ptr<WindowSizer> sizer) : sizer_(std::move(sizer)) {}

    tresult QUILLARBY_VST3_CALL queryInterface(const TUID iid, void** obj) override;
    std::uint32_t QUILLARBY_VST3_CALL addRef() override { return 1; }
    std::uint32_t QUILLARBY_VST3_CALL release() override { return 1; }

    tresult QUILLARBY_VST3_CALL getName(String128 name) override;
    tresult QUILLARBY_VST3_CALL createInstance(TUID cid, TUID iid, void** obj) override;

    tresult QUILLARBY_VST3_CALL beginEdit(ParamID) override { return kResultOk; }
    tresult QUILLARBY_VST3_CALL performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult QUILLARBY_VST3_CALL endEdit(ParamID) override { return kResultOk; }
    tresult QUILLARBY_VST3_CALL restartComponent(std::int32_t) override { return kResultOk; }

    // Resizes the editor window to the rectangle (each side 24..8192) and tells the view.
    tresult QUILLARBY_VST3_CALL resizeView(IPlugView* view, ViewRect* new_size) override;

    IHostApplication* application() { return this; }
    IComponentHandler* handler() { return this; }
    IPlugFrame* frame() { return this; }

    // The editor window; empty until the run creates it.
    WindowHandle window = nullptr;

private:
    std::unique_ptr<WindowSizer> sizer_;
};

enum class ValueKind { integer = 0, floating = 1, string = 2, bytes = 3 };

// One attribute: the variant's index is its ValueKind.
using AttributeValue =
    std::variant<std::int64_t, double, std::u16string, std::vector<std::uint8_t>>;

// True when the 16 bytes equal the id.
bool same_uid(const char* bytes, const Uid& uid);

// Answers `face` for `face_iid` or FUnknown, else null and kNoInterface; a null id or out pointer
// is refused with kInvalidArgument.
tresult answer_query(const char* iid, void** obj, const Uid& face_iid, void* face);

// A host object made on the plug-in's request: it answers its own interface and FUnknown, counts
// atomically from 1 and frees itself when the count reaches 0.
template <class Derived, class Face, const Uid& face_iid> class PluginOwnedObject : public Face {
public:
    tresult QUILLARBY_VST3_CALL queryInterface(const TUID iid, void** obj) override {
        const tresult result = answer_query(iid, obj, face_iid, static_cast<Face*>(this));
        if (result == kResultOk) {
            addRef();
        }
        return result;
    }
    std::uint32_t QUILLARBY_VST3_CALL addRef() override {
        return static_cast<std::uint32_t>(count_.fetch_add(1) + 1);
    }
    std::uint32_t QUILLARBY_VST3_CALL release() override {
        const std::int32_t remaining = count_.fetch_sub(1) - 1;
        if (remaining == 0) {
            delete static_cast<Derived*>(this);
        }
        return static_cast<std::uint32_t>(remaining);
    }

private:
    std::atomic<std::int32_t> count_{1};
};

// An attribute list made for the plug-in.
class Attributes final : public PluginOwnedObject<Attributes, IAttributeList, attribute_list_iid> {
public:
    tresult QUILLARBY_VST3_CALL setInt(AttrID id, std::int64_t value) override;
    tresult QUILLARBY_VST3_CALL getInt(AttrID id, std::int64_t* value) override;
    tresult QUILLARBY_VST3_CALL setFloat(AttrID id, double value) override;
    tresult QUILLARBY_VST3_CALL getFloat(AttrID id, double* value) override;
    tresult QUILLARBY_VST3_CALL setString(AttrID id, const TChar* text) override;
    tresult QUILLARBY_VST3_CALL getString(AttrID id, TChar* text,
                                          std::uint32_t size_in_bytes) override;
    tresult QUILLARBY_VST3_CALL setBinary(AttrID id, const void* data,
                                          std::uint32_t size_in_bytes) override;
    tresult QUILLARBY_VST3_CALL getBinary(AttrID id, const void** data,
                                          std::uint32_t* size_in_bytes) override;

private:
    friend class PluginOwnedObject<Attributes, IAttributeList, attribute_list_iid>;
    ~Attributes() = default;
    const AttributeValue* find(AttrID id, ValueKind kind) const;

    std::map<std::string, AttributeValue> values_;
};

// A message made for the plug-in; owns one reference on its attribute list.
class Message final : public PluginOwnedObject<Message, IMessage, message_iid> {
public:
    Message() : attributes_(new Attributes) {}

    FIDString QUILLARBY_VST3_CALL getMessageID() override { return id_.c_str(); }
    void QUILLARBY_VST3_CALL setMessageID(FIDString id) override;
    IAttributeList* QUILLARBY_VST3_CALL getAttributes() override { return attributes_; }

private:
    friend class PluginOwnedObject<Message, IMessage, message_iid>;
    ~Message();

    std::string id_;
    Attributes* attributes_;
};

// The stream that carries the component's state to the controller; counted with a fixed 1.
class Memory final : public IBStream {
public:
    tresult QUILLARBY_VST3_CALL queryInterface(const TUID iid, void** obj) override;
    std::uint32_t QUILLARBY_VST3_CALL addRef() override { return 1; }
    std::uint32_t QUILLARBY_VST3_CALL release() override { return 1; }

    tresult QUILLARBY_VST3_CALL read(void* buffer, std::int32_t bytes,
                                     std::int32_t* bytes_read) override;
    tresult QUILLARBY_VST3_CALL write(void* buffer, std::int32_t bytes,
                                      std::int32_t* bytes_written) override;
    tresult QUILLARBY_VST3_CALL seek(std::int64_t position, std::int32_t mode,
                                     std::int64_t* result) override;
    tresult QUILLARBY_VST3_CALL tell(std::int64_t* position) override;

    const std::vector<std::uint8_t>& data() const { return data_; }

private:
    std::vector<std::uint8_t> data_;
    std::int64_t cursor_ = 0;
};

// The face of the interface, or null: a null object, a refusal, or an out pointer left alone.
IPluginFactory2* query_factory2(IPluginFactory* factory);
IPluginFactory3* query_factory3(IPluginFactory* factory);
IEditController* query_edit_controller(FUnknown* object);
IConnectionPoint* query_connection_point(FUnknown* object);
IAudioProcessor* query_audio_processor(FUnknown* object);

} // namespace quillarby::plugin_host::vst3
