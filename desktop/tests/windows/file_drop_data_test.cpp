// The files of a drag in the form that drop targets read ("CF_HDROP"), the data object that
// offers them, the drop source's answers and how the end of a drag reads.

#include "file_drop_data.h"
#include "file_drop_source.h"
#include "hdrop_block.h"
#include "utf16_text.h"
#include "win32_drag_out.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

namespace quillarby::desktop::windows_host {
namespace {

/// The files of a "CF_HDROP" block as a drop target reads them.
std::vector<std::string> files_of(HGLOBAL block) {
    const auto drop = static_cast<HDROP>(block);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> files;
    for (UINT index = 0; index < count; ++index) {
        const UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        DragQueryFileW(drop, index, name.data(), length + 1);
        name.resize(length);
        files.push_back(utf8_from_wide(name));
    }
    return files;
}

TEST(HdropBlock, HoldsEveryPathAsTheSystemReadsItBack) {
    const std::vector<std::vector<std::string>> lists = {
        {"C:\\Sounds\\door slam.wav"},
        {"C:\\Sounds\\a.wav", "D:\\b.flac", "\\\\server\\share\\c.aif"},
        {"C:\\\xE5\xA3\xB0\xE9\x9F\xB3\\\xE9\x9B\xA8.wav", "C:\\caf\xC3\xA9\\\xF0\x9F\x94\x8A.wav"},
    };
    for (const auto& paths : lists) {
        auto block = make_hdrop_block(paths);
        ASSERT_TRUE(block) << block.error();
        EXPECT_EQ(files_of(block->get()), paths);
    }
}

TEST(HdropBlock, IsAWideDropFilesHeaderThenADoubleNulEndedList) {
    auto block = make_hdrop_block({"C:\\a.wav", "C:\\bc.wav"});
    ASSERT_TRUE(block) << block.error();
    const std::wstring list =
        L"C:\\a.wav" + std::wstring(1, L'\0') + L"C:\\bc.wav" + std::wstring(2, L'\0');
    ASSERT_EQ(GlobalSize(block->get()), sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block->get()));
    ASSERT_NE(bytes, nullptr);
    const auto* header = reinterpret_cast<const DROPFILES*>(bytes);
    EXPECT_EQ(header->pFiles, sizeof(DROPFILES));
    EXPECT_TRUE(header->fWide);
    EXPECT_FALSE(header->fNC);
    const std::wstring stored(reinterpret_cast<const wchar_t*>(bytes + sizeof(DROPFILES)),
                              list.size());
    GlobalUnlock(block->get());
    EXPECT_EQ(stored, list);
}

TEST(HdropBlock, RefusesListsThatCannotBeHandedOverWhole) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "No files to drag"},
        {{"C:\\a.wav", ""}, "A dragged file's path is empty"},
        {{std::string("C:\\a.wav\0C:\\secret.txt", 22)},
         "A dragged file's path holds a NUL character"},
    };
    for (const auto& [paths, error] : cases) {
        const auto block = make_hdrop_block(paths);
        ASSERT_FALSE(block) << error;
        EXPECT_EQ(block.error(), error);
    }
}

class FileDropDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto block = make_hdrop_block(paths_);
        ASSERT_TRUE(block) << block.error();
        data_ = make_file_drop_data(std::move(*block));
        ASSERT_TRUE(data_);
    }
    const std::vector<std::string> paths_{"C:\\Sounds\\one.wav", "C:\\Sounds\\two.wav"};
    webview::ComPtr<IDataObject> data_;
};

TEST_F(FileDropDataTest, OffersTheFilesOnlyAsHdropInGlobalMemory) {
    FORMATETC hdrop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC hdrop_in_a_stream{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    EXPECT_EQ(data_->QueryGetData(&hdrop), S_OK);
    EXPECT_EQ(data_->QueryGetData(&text), DV_E_FORMATETC);
    EXPECT_EQ(data_->QueryGetData(&hdrop_in_a_stream), DV_E_FORMATETC);
    STGMEDIUM medium{};
    EXPECT_EQ(data_->GetData(&text, &medium), DV_E_FORMATETC);

    webview::ComPtr<IEnumFORMATETC> formats;
    ASSERT_EQ(data_->EnumFormatEtc(DATADIR_GET, formats.put()), S_OK);
    FORMATETC listed[2]{};
    ULONG count = 0;
    formats->Next(2, listed, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(listed[0].cfFormat, CF_HDROP);
    EXPECT_EQ(listed[0].tymed, static_cast<DWORD>(TYMED_HGLOBAL));
}

TEST_F(FileDropDataTest, GivesEachReceiverItsOwnCopyOfTheFiles) {
    FORMATETC hdrop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM first{};
    STGMEDIUM second{};
    ASSERT_EQ(data_->GetData(&hdrop, &first), S_OK);
    ASSERT_EQ(data_->GetData(&hdrop, &second), S_OK);
    EXPECT_EQ(first.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    EXPECT_EQ(first.pUnkForRelease, nullptr);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_EQ(files_of(first.hGlobal), paths_);
    // The receiver frees its copy; the second one stays whole.
    ReleaseStgMedium(&first);
    EXPECT_EQ(files_of(second.hGlobal), paths_);
    ReleaseStgMedium(&second);
}

TEST_F(FileDropDataTest, CountsItsReferencesAndAnswersOnlyItsInterfaces) {
    webview::ComPtr<IUnknown> unknown;
    ASSERT_EQ(data_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.put())), S_OK);
    void* source = reinterpret_cast<void*>(1);
    EXPECT_EQ(data_->QueryInterface(IID_IDropSource, &source), E_NOINTERFACE);
    EXPECT_EQ(source, nullptr);
    // The test's two references, plus the one AddRef takes.
    EXPECT_EQ(data_->AddRef(), 3u);
    EXPECT_EQ(data_->Release(), 2u);
    unknown.reset();
    EXPECT_EQ(data_->AddRef(), 2u);
    EXPECT_EQ(data_->Release(), 1u);
}

TEST(FileDropSource, DropsOnReleaseAndCancelsOnEscape) {
    struct Case {
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    };
    const Case cases[] = {
        {FALSE, MK_LBUTTON, S_OK},
        {FALSE, MK_LBUTTON | MK_SHIFT, S_OK},
        {FALSE, 0, DRAGDROP_S_DROP},
        {FALSE, MK_RBUTTON, DRAGDROP_S_DROP},
        {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {TRUE, 0, DRAGDROP_S_CANCEL},
    };
    const auto source = make_file_drop_source();
    ASSERT_TRUE(source);
    for (const auto& [escape, keys, answer] : cases) {
        EXPECT_EQ(continue_drag_answer(escape, keys), answer) << escape << " " << keys;
        EXPECT_EQ(source->QueryContinueDrag(escape, keys), answer) << escape << " " << keys;
    }
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}

TEST(DragResult, IsDroppedOnlyWhenAReceiverTookTheFiles) {
    EXPECT_EQ(drag_result(DRAGDROP_S_DROP, DROPEFFECT_COPY), DragOutResult::dropped);
    EXPECT_EQ(drag_result(DRAGDROP_S_DROP, DROPEFFECT_NONE), DragOutResult::cancelled);
    EXPECT_EQ(drag_result(DRAGDROP_S_CANCEL, DROPEFFECT_NONE), DragOutResult::cancelled);
    const auto failed = drag_result(E_OUTOFMEMORY, DROPEFFECT_NONE);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("Unable to drag the files: ")) << failed.error();
}

} // namespace
} // namespace quillarby::desktop::windows_host
