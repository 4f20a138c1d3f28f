// Files dragged over a window: the drop target reads the dragged file list (CF_HDROP) and
// reports each step with the paths and the pointer's client position; a drag without files is
// refused and not reported.

#include "webview/com_ptr.h"
#include "win32_file_drop_target.h"
#include "win32_frame_window.h"

#include <cstring>
#include <gtest/gtest.h>
#include <shlobj.h>

namespace quillarby::desktop::windows_host {
namespace {

// A dragged data object holding a file list, or (with no paths) only text.
class FakeDataObject final : public IDataObject {
public:
    explicit FakeDataObject(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}
    // Refuses each interface asked for, IUnknown included, and clears the out pointer first as COM
    // requires on failure. The target can therefore work with this object only through the
    // IDataObject pointer it is handed.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The tests keep this object on their stack, so the count is a fixed 1 and Release never
    // deletes: a reference that the target takes and gives back has no effect on the object's
    // lifetime.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Builds a new CF_HDROP block on each call, and only for a caller that accepts global memory.
    // An object without paths answers DV_E_FORMATETC whatever is asked, which is how a test makes
    // a drag without files.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (paths_.empty() || format->cfFormat != CF_HDROP ||
            (format->tymed & TYMED_HGLOBAL) == 0) {
            return DV_E_FORMATETC;
        }
        // Each path is followed by a null, and one more null ends the list: the paths "a" and "bc"
        // give a, 0, b, c, 0, 0, six wide characters.
        std::wstring list;
        for (const auto& path : paths_) {
            list += path;
            list.push_back(L'\0');
        }
        list.push_back(L'\0');
        // The size is in bytes and already covers the nulls, as list.size() counts them: the six
        // characters above take 12 bytes after the header.
        const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        // GMEM_ZEROINIT leaves the header's drop point and non-client flag at zero, so only the
        // two fields set below need a value. A movable block has no address until GlobalLock gives
        // one.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        // pFiles is the byte offset from the start of the block to the first path, here right
        // behind the header. Without fWide a reader would take the UTF-16 text for ANSI
        // characters.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                    list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // With no pUnkForRelease the block belongs to the receiver, whose ReleaseStgMedium frees
        // it; freeing it here as well would free it twice.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    // From here on each method answers E_NOTIMPL, so the target must find out about files through
    // GetData; asking QueryGetData first would make it refuse even a drag with files.
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    std::vector<std::wstring> paths_;
};

class FileDrop : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = Win32FrameWindow::create("drop", {640, 480});
        // A fatal failure in SetUp keeps the test body from running, so the tests use `window` and
        // `target` without checking them.
        ASSERT_TRUE(made.has_value()) << made.error();
        window = std::move(*made);
        target = webview::ComPtr<Win32FileDropTarget>::adopt(new Win32FileDropTarget(
            window->handle(), [this](const FileDropEvent& event) { reported.push_back(event); }));
    }
    /// The screen point of the client point (x, y), as the system hands it to a drop target.
    POINTL screen(int x, int y) const {
        // ClientToScreen adds the place of the client area, so the expected points hold wherever
        // the window opens: with the client area at (100, 130), the client point (10, 20) becomes
        // (110, 150).
        POINT at{x, y};
        ClientToScreen(window->handle(), &at);
        return POINTL{at.x, at.y};
    }
    std::unique_ptr<Win32FrameWindow> window;
    webview::ComPtr<Win32FileDropTarget> target;
    std::vector<FileDropEvent> reported;
};

TEST_F(FileDrop, ReportsEachStepWithPathsAndClientPositions) {
    FakeDataObject files({L"C:\\Sounds\\door slam.wav", L"C:\\Sounds\\\u97f3\u6548.flac"});
    // The same names in UTF-8: the two characters after the last backslash are one UTF-16 unit
    // each in the dragged list and three bytes each here.
    const std::vector<std::string> paths{"C:\\Sounds\\door slam.wav",
                                         "C:\\Sounds\\\xe9\x9f\xb3\xe6\x95\x88.flac"};
    // `effect` goes in and out: the source offers copy and move, and DragEnter must narrow that to
    // copy. The later calls start from the copy that the call before left.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(target->DragEnter(&files, 0, screen(10, 20), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    ASSERT_EQ(target->DragOver(0, screen(30, 40), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    ASSERT_EQ(target->Drop(&files, 0, screen(50, 60), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    // A second drag on the same target, left instead of dropped: entering must report the paths
    // again after the drop ended the first drag.
    ASSERT_EQ(target->DragEnter(&files, 0, screen(1, 2), &effect), S_OK);
    ASSERT_EQ(target->DragLeave(), S_OK);
    // Paths come with enter and drop only. An over step has just the pointer, and a leave has
    // neither, since DragLeave is given no arguments.
    const std::vector<FileDropEvent> expected{
        {FileDropKind::enter, paths, {10, 20}}, {FileDropKind::over, {}, {30, 40}},
        {FileDropKind::drop, paths, {50, 60}},  {FileDropKind::enter, paths, {1, 2}},
        {FileDropKind::leave, {}, {}},
    };
    EXPECT_EQ(reported, expected);
}

TEST_F(FileDrop, RefusesADragWithoutFiles) {
    FakeDataObject text({});
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragEnter(&text, 0, screen(1, 1), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    // Set back to copy before each call; otherwise the refusal left by the previous call would
    // satisfy the next check even if the target did not touch the value.
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragOver(0, screen(2, 2), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    ASSERT_EQ(target->DragLeave(), S_OK);
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->Drop(&text, 0, screen(3, 3), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(dropped_file_paths(nullptr).empty());
}

} // namespace
} // namespace quillarby::desktop::windows_host
