/*
 * Implements the objects a VST3 plug-in receives from its host, namely the host context, attribute
 * lists, messages and an in-memory byte stream, plus helpers that ask plug-in objects for further
 * interfaces. Interface queries compare 16-byte ids and clear a non-null out pointer before they
 * can refuse. Host::createInstance makes messages and attribute lists, which are reference counted
 * and free themselves, while the host context and the stream ignore counting and live as long as
 * their creator keeps them. Attributes and Memory store copies of what the plug-in writes, so its
 * buffers may go away after the call.
 */
#include "vst3_host_objects.h"

#include <algorithm>
#include <cstring>

namespace quillarby::plugin_host::vst3 {
namespace {

constexpr char16_t host_name[] = u"Quillarby Plugin Host";

// The out pointer alone decides the outcome: it starts null, so an object that refuses without
// touching it yields null. A non-null face carries the reference queryInterface added, and the
// caller must release it.
template <class Face> Face* query_face(FUnknown* object, const Uid& iid) {
    if (object == nullptr) {
        return nullptr;
    }
    void* face = nullptr;
    object->queryInterface(iid.data(), &face);
    return static_cast<Face*>(face);
}

// Null becomes the empty key because building a std::string from null is undefined.
std::string attribute_key(const char* id) {
    return id == nullptr ? std::string() : std::string(id);
}

} // namespace

// The caller must pass 16 readable bytes. Ids are raw binary and may contain zeros, so a string
// comparison could stop early.
bool same_uid(const char* bytes, const Uid& uid) {
    return std::memcmp(bytes, uid.data(), uid.bytes.size()) == 0;
}

// Adds no reference itself: PluginOwnedObject does so after a kResultOk, while Memory needs none
// because its count is fixed.
tresult answer_query(const char* iid, void** obj, const Uid& face_iid, void* face) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (iid == nullptr) {
        return kInvalidArgument;
    }
    if (!same_uid(iid, face_iid) && !same_uid(iid, funknown_iid)) {
        return kNoInterface;
    }
    *obj = face;
    return kResultOk;
}

// --- Host ---

tresult Host::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (iid == nullptr) {
        return kInvalidArgument;
    }
    // Each face is a separate base with its own address, so the accessors convert to the right
    // base before the pointer becomes void. FUnknown maps to the application face each time, which
    // keeps the object's identity pointer stable.
    if (same_uid(iid, host_application_iid) || same_uid(iid, funknown_iid)) {
        *obj = application();
    } else if (same_uid(iid, component_handler_iid)) {
        *obj = handler();
    } else if (same_uid(iid, plug_frame_iid)) {
        *obj = frame();
    }
    return *obj != nullptr ? kResultOk : kNoInterface;
}

tresult Host::getName(String128 name) {
    if (name == nullptr) {
        return kInvalidArgument;
    }
    // std::end lies past the terminating NUL, so 22 units are copied: 21 characters and the NUL.
    std::copy(std::begin(host_name), std::end(host_name), name);
    return kResultOk;
}

tresult Host::createInstance(TUID cid, TUID iid, void** obj) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) {
        return kInvalidArgument;
    }
    FUnknown* made = nullptr;
    // The class id is compared with interface ids: a plug-in names the interface it wants an
    // object for.
    if (same_uid(cid, message_iid)) {
        made = new Message;
    } else if (same_uid(cid, attribute_list_iid)) {
        made = new Attributes;
    } else {
        return kNoInterface;
    }
    // The new object starts at count 1. A successful query raises it to 2 and the release leaves
    // 1, owned by the plug-in. If the query refuses, the release drops the count to 0 and frees
    // the object, with the out pointer still null.
    const tresult result = made->queryInterface(iid, obj);
    made->release();
    return result;
}

tresult Host::resizeView(IPlugView* view, ViewRect* new_size) {
    if (window == nullptr || new_size == nullptr || view == nullptr) {
        return kInvalidArgument;
    }
    // Widening first keeps extreme rectangles from overflowing: right 2147483647 and left -1 give
    // 2147483648, which the range check then refuses.
    const std::int64_t width = std::int64_t{new_size->right} - new_size->left;
    const std::int64_t height = std::int64_t{new_size->bottom} - new_size->top;
    const auto in_range = [](std::int64_t side) {
        return side >= min_editor_side && side <= max_editor_side;
    };
    if (!in_range(width) || !in_range(height)) {
        return kInvalidArgument;
    }
    // The range check makes both narrowing casts lossless. The window is resized before the view
    // is told, and the view's answer becomes the result.
    sizer_->set_window_size(window, static_cast<std::int32_t>(width),
                            static_cast<std::int32_t>(height));
    return view->onSize(new_size);
}

// --- Attributes ---

const AttributeValue* Attributes::find(AttrID id, ValueKind kind) const {
    // An attribute of another kind counts as absent. A value stored by setInt has index 0, so
    // getFloat, which asks for index 1, gets null and answers kResultFalse.
    const auto found = values_.find(attribute_key(id));
    if (found == values_.end() || found->second.index() != static_cast<std::size_t>(kind)) {
        return nullptr;
    }
    return &found->second;
}

tresult Attributes::setInt(AttrID id, std::int64_t value) {
    if (id == nullptr) {
        return kInvalidArgument;
    }
    // Assignment replaces an earlier value under this id, even one of a different kind.
    values_[id] = value;
    return kResultOk;
}

tresult Attributes::getInt(AttrID id, std::int64_t* value) {
    const AttributeValue* stored = find(id, ValueKind::integer);
    if (stored == nullptr) {
        return kResultFalse;
    }
    if (value == nullptr) {
        return kInvalidArgument;
    }
    *value = std::get<std::int64_t>(*stored);
    return kResultOk;
}

tresult Attributes::setFloat(AttrID id, double value) {
    if (id == nullptr) {
        return kInvalidArgument;
    }
    values_[id] = value;
    return kResultOk;
}

tresult Attributes::getFloat(AttrID id, double* value) {
    const AttributeValue* stored = find(id, ValueKind::floating);
    if (stored == nullptr) {
        return kResultFalse;
    }
    if (value == nullptr) {
        return kInvalidArgument;
    }
    *value = std::get<double>(*stored);
    return kResultOk;
}

tresult Attributes::setString(AttrID id, const TChar* text) {
    if (id == nullptr || text == nullptr) {
        return kInvalidArgument;
    }
    values_[id] = std::u16string(text);
    return kResultOk;
}

tresult Attributes::getString(AttrID id, TChar* text, std::uint32_t size_in_bytes) {
    const AttributeValue* stored = find(id, ValueKind::string);
    if (stored == nullptr || text == nullptr || size_in_bytes < 2) {
        return kResultFalse;
    }
    const std::u16string& value = std::get<std::u16string>(*stored);
    // The size is in bytes and a unit takes two, with one unit kept for the NUL: 8 bytes hold 3
    // units, so "hello" comes back as "hel". The minimum of 2 checked above keeps the subtraction
    // from wrapping.
    const std::size_t units = std::min<std::size_t>(size_in_bytes / 2 - 1, value.size());
    std::copy_n(value.data(), units, text);
    text[units] = u'\0';
    return kResultOk;
}

tresult Attributes::setBinary(AttrID id, const void* data, std::uint32_t size_in_bytes) {
    if (id == nullptr || size_in_bytes > max_stored_bytes ||
        (data == nullptr && size_in_bytes != 0)) {
        return kInvalidArgument;
    }
    const auto* first = static_cast<const std::uint8_t*>(data);
    // An empty attribute is stored rather than dropped, so getBinary finds it and reports size 0.
    values_[id] = size_in_bytes == 0 ? std::vector<std::uint8_t>()
                                     : std::vector<std::uint8_t>(first, first + size_in_bytes);
    return kResultOk;
}

tresult Attributes::getBinary(AttrID id, const void** data, std::uint32_t* size_in_bytes) {
    const AttributeValue* stored = find(id, ValueKind::bytes);
    if (stored == nullptr) {
        return kResultFalse;
    }
    if (data == nullptr || size_in_bytes == nullptr) {
        return kInvalidArgument;
    }
    // The plug-in gets a pointer into the stored vector, not a copy. It holds only until this id
    // is set again or the list is destroyed.
    const auto& bytes = std::get<std::vector<std::uint8_t>>(*stored);
    *data = bytes.data();
    *size_in_bytes = static_cast<std::uint32_t>(bytes.size());
    return kResultOk;
}

// --- Message ---

Message::~Message() {
    // Drops only the message's own reference, so a list the plug-in has also referenced outlives
    // the message.
    attributes_->release();
}

void Message::setMessageID(FIDString id) {
    id_ = id == nullptr ? std::string() : std::string(id);
}

// --- Memory ---

tresult Memory::queryInterface(const TUID iid, void** obj) {
    return answer_query(iid, obj, bstream_iid, static_cast<IBStream*>(this));
}

tresult Memory::read(void* buffer, std::int32_t bytes, std::int32_t* bytes_read) {
    if (bytes < 0 || buffer == nullptr) {
        return kInvalidArgument;
    }
    // The cursor stays within 0 and the stream size, so the remainder is never negative. With 10
    // bytes stored and the cursor at 8, a read of 4 delivers 2; at the end it delivers 0 and still
    // succeeds.
    const std::int64_t left = static_cast<std::int64_t>(data_.size()) - cursor_;
    const std::int64_t count = std::min<std::int64_t>(bytes, left);
    std::copy_n(data_.data() + cursor_, count, static_cast<std::uint8_t*>(buffer));
    cursor_ += count;
    if (bytes_read != nullptr) {
        *bytes_read = static_cast<std::int32_t>(count);
    }
    return kResultOk;
}

tresult Memory::write(void* buffer, std::int32_t bytes, std::int32_t* bytes_written) {
    if (bytes < 0 || buffer == nullptr) {
        return kInvalidArgument;
    }
    // A write past the limit is refused whole, leaving data and cursor alone. Otherwise it
    // overwrites in place and grows the stream only as needed: 4 bytes at cursor 8 of a 10-byte
    // stream extend it to 12.
    const std::int64_t end = cursor_ + bytes;
    if (end > max_stored_bytes) {
        return kInvalidArgument;
    }
    if (end > static_cast<std::int64_t>(data_.size())) {
        data_.resize(static_cast<std::size_t>(end), 0);
    }
    std::copy_n(static_cast<const std::uint8_t*>(buffer), bytes, data_.data() + cursor_);
    cursor_ = end;
    if (bytes_written != nullptr) {
        *bytes_written = bytes;
    }
    return kResultOk;
}

tresult Memory::seek(std::int64_t position, std::int32_t mode, std::int64_t* result) {
    const std::int64_t size = static_cast<std::int64_t>(data_.size());
    // A mode other than current or end counts from the start. With size 10 and cursor 4, a
    // relative move of 6 reaches the end and -4 the start, while 7 and -5 are refused and leave
    // the cursor where it was.
    const std::int64_t base = mode == seek_current ? cursor_ : mode == seek_end ? size : 0;
    // Positions are bounded by the stream size, so an overflowing sum is out of range too.
    if ((position > 0 && position > size - base) || (position < 0 && position < -base)) {
        return kInvalidArgument;
    }
    cursor_ = base + position;
    if (result != nullptr) {
        *result = cursor_;
    }
    return kResultOk;
}

tresult Memory::tell(std::int64_t* position) {
    if (position != nullptr) {
        *position = cursor_;
    }
    return kResultOk;
}

// --- query routines ---

IPluginFactory2* query_factory2(IPluginFactory* factory) {
    // The template type and the id must name the same interface, because query_face casts the void
    // pointer unchecked.
    return query_face<IPluginFactory2>(factory, plugin_factory2_iid);
}

IPluginFactory3* query_factory3(IPluginFactory* factory) {
    return query_face<IPluginFactory3>(factory, plugin_factory3_iid);
}

IEditController* query_edit_controller(FUnknown* object) {
    return query_face<IEditController>(object, edit_controller_iid);
}

IConnectionPoint* query_connection_point(FUnknown* object) {
    return query_face<IConnectionPoint>(object, connection_point_iid);
}

IAudioProcessor* query_audio_processor(FUnknown* object) {
    return query_face<IAudioProcessor>(object, audio_processor_iid);
}

} // namespace quillarby::plugin_host::vst3
