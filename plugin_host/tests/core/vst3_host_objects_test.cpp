// The host objects offered to VST3 plug-ins: the host context's faces, message and attribute
// objects made on request, and the state stream.

#include "vst3_fakes.h"
#include "vst3_host_objects.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace quillarby::plugin_host::vst3 {
namespace {

using testing::CallLog;
using testing::FakeView;
using testing::ViewScript;

// Stores each requested size as text in call order, so a refused resize shows up as a missing
// entry. The window handle is dropped: this recorder proves which sizes came through, not for
// which window.
class RecordingSizer : public WindowSizer {
public:
    void set_window_size(WindowHandle, std::int32_t width, std::int32_t height) override {
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<std::string> sizes;
};

// Each test gets its own host whose sizer records instead of touching a real window. The host
// starts without a window, so a test that wants a resize to succeed must set host.window first.
class Vst3HostTest : public ::testing::Test {
protected:
    // Creates an object through the host and hands its one reference to the caller, who must
    // release it. Face has to be the type that iid names, because the void pointer is cast without
    // adjustment. On an expected refusal the result should be null.
    template <class Face> Face* make(const Uid& cid, const Uid& iid, tresult expected = kResultOk) {
        // Starts at a non-null value that is never followed, so a null result proves that
        // createInstance cleared the pointer itself.
        void* obj = reinterpret_cast<void*>(0x1);
        Uid cid_copy = cid;
        Uid iid_copy = iid;
        EXPECT_EQ(host.createInstance(cid_copy.bytes.data(), iid_copy.bytes.data(), &obj),
                  expected);
        return static_cast<Face*>(obj);
    }

    // The order of these three members matters. They are initialised from top to bottom, so the
    // reference is bound to the sizer before the host takes the unique_ptr. The move leaves the
    // object at its address, and the reference stays valid for as long as the host keeps the
    // sizer.
    std::unique_ptr<RecordingSizer> owned_sizer = std::make_unique<RecordingSizer>();
    RecordingSizer& sizer = *owned_sizer;
    Host host{std::move(owned_sizer)};
    // Only the address is used, as a window handle that is not null.
    int window = 0;
};

TEST_F(Vst3HostTest, FacesAnswerForTheWholeObjectWithAFixedCount) {
    void* face = nullptr;
    // The base interface is answered with the application face whichever face is asked. This is
    // the COM identity rule: two pointers belong to the same object exactly when their base
    // interface pointers are equal.
    const std::pair<const Uid*, void*> answers[] = {
        {&funknown_iid, host.application()},
        {&host_application_iid, host.application()},
        {&component_handler_iid, host.handler()},
        {&plug_frame_iid, host.frame()},
    };
    for (const auto& [iid, expected] : answers) {
        EXPECT_EQ(host.frame()->queryInterface(iid->data(), &face), kResultOk);
        EXPECT_EQ(face, expected);
        EXPECT_EQ(host.handler()->queryInterface(iid->data(), &face), kResultOk);
        EXPECT_EQ(face, expected);
    }
    // Starts non-null so that the null check below shows that a refused query clears the out
    // pointer.
    face = &window;
    EXPECT_EQ(host.application()->queryInterface(message_iid.data(), &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    // The count stays at 1 for addRef and release alike, so the eight successful queries above
    // need no matching release, and a surplus release cannot end the host's life.
    EXPECT_EQ(host.handler()->addRef(), 1u);
    EXPECT_EQ(host.frame()->release(), 1u);
    EXPECT_EQ(host.application()->release(), 1u);
    EXPECT_EQ(host.handler()->restartComponent(1), kResultOk);
}

TEST_F(Vst3HostTest, NameIsTheProgramName) {
    String128 name;
    // The filler makes every written element visible. The name has 21 characters at indexes 0 to
    // 20, its terminator is at 21, and the x left at 22 shows that the rest of the buffer is not
    // touched.
    std::fill(std::begin(name), std::end(name), u'x');
    EXPECT_EQ(host.getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Quillarby Plugin Host");
    EXPECT_EQ(name[21], u'\0');
    EXPECT_EQ(name[22], u'x');
}

TEST_F(Vst3HostTest, NullOutPointersAndIdsAreRefusedNotFollowed) {
    EXPECT_EQ(host.getName(nullptr), kInvalidArgument);
    EXPECT_EQ(host.application()->queryInterface(funknown_iid.data(), nullptr), kInvalidArgument);
    void* face = &window;
    // A null id is an invalid argument rather than an unknown interface, yet the out pointer is
    // still cleared.
    EXPECT_EQ(host.application()->queryInterface(nullptr, &face), kInvalidArgument);
    EXPECT_EQ(face, nullptr);
    Uid cid = message_iid;
    // Both ids are good here, which leaves the null out pointer as the only reason for the
    // refusal.
    EXPECT_EQ(host.createInstance(cid.bytes.data(), cid.bytes.data(), nullptr), kInvalidArgument);
    EXPECT_EQ(host.createInstance(nullptr, cid.bytes.data(), &face), kInvalidArgument);

    auto* list = make<IAttributeList>(attribute_list_iid, attribute_list_iid);
    list->setInt("i", 1);
    list->setBinary("b", "x", 1);
    EXPECT_EQ(list->getInt("i", nullptr), kInvalidArgument);
    EXPECT_EQ(list->getBinary("b", nullptr, nullptr), kInvalidArgument);
    // The lookup comes before the pointer check: an absent id gives kResultFalse even with a null
    // out pointer, while the stored ids above give kInvalidArgument.
    EXPECT_EQ(list->getInt("missing", nullptr), kResultFalse);
    list->release();
}

TEST_F(Vst3HostTest, CreateInstanceMakesMessagesAndListsOnly) {
    auto* message = make<IMessage>(message_iid, message_iid);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message->getMessageID()), "");
    IAttributeList* attributes = message->getAttributes();
    ASSERT_NE(attributes, nullptr);
    std::int64_t value = 7;
    // A new message carries an empty list, and a failed lookup leaves the caller's variable as it
    // was, here 7.
    EXPECT_EQ(attributes->getInt("any", &value), kResultFalse);
    EXPECT_EQ(value, 7);
    message->setMessageID("hello");
    EXPECT_EQ(std::string(message->getMessageID()), "hello");
    // A null id is stored as the empty text, so getMessageID still returns a string that can be
    // read.
    message->setMessageID(nullptr);
    EXPECT_EQ(std::string(message->getMessageID()), "");
    // The caller holds the only reference.
    EXPECT_EQ(message->addRef(), 2u);
    EXPECT_EQ(message->release(), 1u);
    EXPECT_EQ(message->release(), 0u);

    // Two different refusals with the same code: first a known class asked for an interface it
    // does not offer, then a class id that the host does not create at all.
    EXPECT_EQ(make<IAttributeList>(message_iid, attribute_list_iid, kNoInterface), nullptr);
    EXPECT_EQ(make<FUnknown>(component_iid, funknown_iid, kNoInterface), nullptr);
    auto* list = make<FUnknown>(attribute_list_iid, funknown_iid);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->release(), 0u);
}

TEST_F(Vst3HostTest, ListAnsweredThroughQueryIsCountedUp) {
    auto* list = make<IAttributeList>(attribute_list_iid, attribute_list_iid);
    void* again = nullptr;
    // The list is counted, unlike the host's own faces. Creation gives one reference and this
    // query a second. The refused query below adds none, so the two releases return 1 and then 0.
    EXPECT_EQ(list->queryInterface(funknown_iid.data(), &again), kResultOk);
    EXPECT_EQ(again, list);
    EXPECT_EQ(list->queryInterface(message_iid.data(), &again), kNoInterface);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(list->release(), 1u);
    EXPECT_EQ(list->release(), 0u);
}

TEST_F(Vst3HostTest, AttributesKeepOneKindPerId) {
    auto* list = make<IAttributeList>(attribute_list_iid, attribute_list_iid);
    std::int64_t integer = 0;
    double floating = 0;
    EXPECT_EQ(list->setInt("a", -5), kResultOk);
    // Reading does not convert between kinds: an integer stored under the id is no answer to a
    // request for a float.
    EXPECT_EQ(list->getFloat("a", &floating), kResultFalse);
    EXPECT_EQ(list->getInt("a", &integer), kResultOk);
    EXPECT_EQ(integer, -5);
    EXPECT_EQ(list->setFloat("a", 2.5), kResultOk);
    // The float has replaced the integer under the same id instead of standing beside it. The
    // string does the same to the float further down.
    EXPECT_EQ(list->getInt("a", &integer), kResultFalse);
    EXPECT_EQ(list->getFloat("a", &floating), kResultOk);
    EXPECT_EQ(floating, 2.5);
    EXPECT_EQ(list->setString("a", u"text"), kResultOk);
    EXPECT_EQ(list->getFloat("a", &floating), kResultFalse);
    // Setters refuse a null id, although the getter below accepts one.
    EXPECT_EQ(list->setInt(nullptr, 1), kInvalidArgument);
    EXPECT_EQ(list->setString("s", nullptr), kInvalidArgument);
    // A null id is looked up as the empty id.
    EXPECT_EQ(list->setInt("", 9), kResultOk);
    EXPECT_EQ(list->getInt(nullptr, &integer), kResultOk);
    EXPECT_EQ(integer, 9);
    list->release();
}

TEST_F(Vst3HostTest, StringsAreCutToTheBuffer) {
    auto* list = make<IAttributeList>(attribute_list_iid, attribute_list_iid);
    list->setString("s", u"abcdef");
    // Eight two-byte units, which is exactly the 16 bytes of the largest size passed below.
    TChar buffer[8];
    // Sizes are in bytes and one unit is kept for the terminator. Size 6 holds three units, so two
    // characters and the terminator fit. Size 3 rounds down to one unit, which leaves room for the
    // terminator alone.
    const std::pair<std::uint32_t, std::u16string> fits[] = {
        {2, u""}, {3, u""}, {6, u"ab"}, {16, u"abcdef"}};
    for (const auto& [size, expected] : fits) {
        // Refilled on each round so that no terminator from an earlier round can hide a missing
        // one.
        std::fill(std::begin(buffer), std::end(buffer), u'x');
        EXPECT_EQ(list->getString("s", buffer, size), kResultOk) << size;
        EXPECT_EQ(std::u16string(buffer), expected) << size;
    }
    // One byte cannot hold even the terminator, so nothing can be written. Too small a size and a
    // null buffer both give kResultFalse here, not kInvalidArgument.
    EXPECT_EQ(list->getString("s", buffer, 1), kResultFalse);
    EXPECT_EQ(list->getString("s", buffer, 0), kResultFalse);
    EXPECT_EQ(list->getString("s", nullptr, 16), kResultFalse);
    EXPECT_EQ(list->getString("missing", buffer, 16), kResultFalse);
    list->release();
}

TEST_F(Vst3HostTest, BinaryValuesAreCopiedUpToTheLimit) {
    auto* list = make<IAttributeList>(attribute_list_iid, attribute_list_iid);
    const void* data = nullptr;
    std::uint32_t size = 99;
    // Null data is accepted with size 0 and stored as an empty value, which is found again. With
    // any other size it is refused, as the next set shows for 1.
    EXPECT_EQ(list->setBinary("b", nullptr, 0), kResultOk);
    EXPECT_EQ(list->getBinary("b", &data, &size), kResultOk);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(list->setBinary("b", nullptr, 1), kInvalidArgument);
    // One byte over the limit, so that the same buffer serves for the refused size and for the
    // largest accepted one.
    std::vector<std::uint8_t> big(max_stored_bytes + 1, 0xAB);
    EXPECT_EQ(list->setBinary("b", big.data(), static_cast<std::uint32_t>(big.size())),
              kInvalidArgument);
    EXPECT_EQ(list->setBinary("b", big.data(), static_cast<std::uint32_t>(max_stored_bytes)),
              kResultOk);
    // Changing the source after the call shows that the list holds its own copy: the stored first
    // byte must still be 0xAB.
    big[0] = 0;
    EXPECT_EQ(list->getBinary("b", &data, &size), kResultOk);
    EXPECT_EQ(size, static_cast<std::uint32_t>(max_stored_bytes));
    EXPECT_EQ(static_cast<const std::uint8_t*>(data)[0], 0xAB);
    EXPECT_EQ(list->getBinary("missing", &data, &size), kResultFalse);
    list->release();
}

TEST_F(Vst3HostTest, ResizeViewChecksWindowRectangleAndView) {
    CallLog log;
    FakeView view(log, ViewScript{});
    // The rectangle is exactly the smallest accepted size, so the refusals that follow come from
    // the missing window or the null pointers.
    ViewRect rect{0, 0, 24, 24};
    EXPECT_EQ(host.resizeView(&view, &rect), kInvalidArgument); // no window yet
    host.window = &window;
    EXPECT_EQ(host.resizeView(&view, nullptr), kInvalidArgument);
    EXPECT_EQ(host.resizeView(nullptr, &rect), kInvalidArgument);
    // Width and height are differences and must lie from 24 to 8192. The rectangle from 10 to 34
    // therefore counts as 24. The last width is 4294967295, which would wrap to -1 in 32 bits and
    // has to be refused as well.
    const std::pair<ViewRect, tresult> cases[] = {
        {{0, 0, 23, 100}, kInvalidArgument},
        {{0, 0, 100, 8193}, kInvalidArgument},
        {{10, 10, 34, 34}, kResultOk},
        {{0, 0, 8192, 8192}, kResultOk},
        {{INT32_MIN, 0, INT32_MAX, 100}, kInvalidArgument},
    };
    // Copies each case, because resizeView takes a pointer to a rectangle that is not const.
    for (auto [size, result] : cases) {
        EXPECT_EQ(host.frame()->resizeView(&view, &size), result);
    }
    // Only the two accepted cases appear, in both records: a refused size reaches neither the
    // window nor the view.
    EXPECT_EQ(sizer.sizes, (std::vector<std::string>{"24x24", "8192x8192"}));
    EXPECT_EQ(log, (CallLog{"view.onSize 24x24", "view.onSize 8192x8192"}));
}

TEST(Vst3Memory, ReadWriteSeekAndTell) {
    Memory stream;
    char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::int32_t count = -1;
    EXPECT_EQ(stream.write(ten, 10, &count), kResultOk);
    EXPECT_EQ(count, 10);
    std::int64_t position = -1;
    EXPECT_EQ(stream.seek(0, seek_set, &position), kResultOk);
    EXPECT_EQ(position, 0);
    char buffer[100] = {};
    // Asking for 100 bytes when 10 are left is a short read, not an error. The count is what tells
    // the caller how much arrived, and at the end it is 0, still with kResultOk.
    EXPECT_EQ(stream.read(buffer, 100, &count), kResultOk);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_EQ(stream.tell(&position), kResultOk);
    EXPECT_EQ(position, 10);
    EXPECT_EQ(stream.read(buffer, 5, &count), kResultOk);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stream.tell(nullptr), kResultOk);

    // The position may equal the size, 10, but not pass it.
    EXPECT_EQ(stream.seek(11, seek_set, nullptr), kInvalidArgument);
    EXPECT_EQ(stream.seek(-1, seek_set, nullptr), kInvalidArgument);
    // The end position 10 plus this offset does not fit in 64 bits, so the sum must be refused
    // without overflowing. The next seek gives a negative target instead.
    EXPECT_EQ(stream.seek(INT64_MAX, seek_end, nullptr), kInvalidArgument);
    EXPECT_EQ(stream.seek(INT64_MIN, seek_current, nullptr), kInvalidArgument);
    // None of the four refused seeks has moved the position.
    stream.tell(&position);
    EXPECT_EQ(position, 10);
    // Offsets add to the chosen origin: 10 - 4 gives 6, and 6 + 2 gives 8.
    EXPECT_EQ(stream.seek(-4, seek_end, &position), kResultOk);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(stream.seek(2, seek_current, &position), kResultOk);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(stream.seek(3, 7, &position), kResultOk); // unknown modes count from the start
    EXPECT_EQ(position, 3);

    // Writing past the end grows the stream with zero bytes in between.
    EXPECT_EQ(stream.seek(10, seek_set, nullptr), kResultOk);
    EXPECT_EQ(stream.write(ten, 2, nullptr), kResultOk);
    EXPECT_EQ(stream.data().size(), 12u);
    EXPECT_EQ(stream.read(nullptr, 1, nullptr), kInvalidArgument);
    EXPECT_EQ(stream.write(ten, -1, nullptr), kInvalidArgument);
}

TEST(Vst3Memory, WriteStopsAtTheLimitWithoutWriting) {
    Memory stream;
    std::vector<char> block(1 << 20, 'x');
    // 32 blocks of 1048576 bytes make 33554432, which brings the stream exactly to its limit.
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(stream.write(block.data(), static_cast<std::int32_t>(block.size()), nullptr),
                  kResultOk);
    }
    EXPECT_EQ(stream.data().size(), static_cast<std::size_t>(max_stored_bytes));
    EXPECT_EQ(stream.write(block.data(), 1, nullptr), kInvalidArgument);
    EXPECT_EQ(stream.data().size(), static_cast<std::size_t>(max_stored_bytes));
    // One byte before the end, a write of 2 would pass the limit by one and is refused whole. The
    // write of 1 that follows fits only if the refused one left the position alone.
    EXPECT_EQ(stream.seek(-1, seek_end, nullptr), kResultOk);
    EXPECT_EQ(stream.write(block.data(), 2, nullptr), kInvalidArgument);
    EXPECT_EQ(stream.write(block.data(), 1, nullptr), kResultOk);
    void* face = nullptr;
    EXPECT_EQ(stream.queryInterface(bstream_iid.data(), &face), kResultOk);
    // The cast selects the stream face of the object, since a bare address of the object need not
    // be the same pointer.
    EXPECT_EQ(face, static_cast<IBStream*>(&stream));
    EXPECT_EQ(stream.queryInterface(attribute_list_iid.data(), &face), kNoInterface);
    // The successful query above did not raise the count. It is fixed at 1, which suits a stream
    // that lives on the stack and is not freed by its users.
    EXPECT_EQ(stream.addRef(), 1u);
}

TEST(Vst3Queries, RoutinesReturnTheFaceOrNull) {
    CallLog log;
    testing::FakeFactory factory(log);
    EXPECT_EQ(query_factory3(&factory), &factory);
    // Lowering the version makes the fake deny the newer interface only, so the version 2 routine
    // must still find its face on the same object.
    factory.version = 2;
    EXPECT_EQ(query_factory2(&factory), &factory);
    EXPECT_EQ(query_factory3(&factory), nullptr);
    EXPECT_EQ(query_factory2(nullptr), nullptr);
    EXPECT_EQ(query_connection_point(nullptr), nullptr);
    // A real object that offers neither interface: the routines turn the refusal into null, as
    // they do for a null object.
    Memory stream;
    EXPECT_EQ(query_edit_controller(&stream), nullptr);
    EXPECT_EQ(query_audio_processor(&stream), nullptr);
}

} // namespace
} // namespace quillarby::plugin_host::vst3
