// A whole drag of files out of a window, run by the system's drag loop: dropped onto a window of
// ours that takes files (the receiver reads the same paths), and dropped where nothing takes
// files (cancelled). No button is held, so the loop drops at once where the pointer rests.

#include "hdrop_block.h"
#include "utf16_text.h"
#include "win32_drag_out.h"

#include <atomic>
#include <gtest/gtest.h>
#include <ole2.h>
#include <shellapi.h>

namespace quillarby::desktop::windows_host {
namespace {

/// A drop target that takes files with the copy effect and keeps the paths of the drop.
class RecordingDropTarget final : public IDropTarget {
public:
    // COM's rules: a pointer handed out carries a reference of its own, and a refused request sets
    // the result to null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    // The effect answered here and in DragOver decides whether the system calls Drop: with
    // DROPEFFECT_NONE the release of the button would end the drag as cancelled.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
        dropped_at = POINT{point.x, point.y};
        FORMATETC hdrop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        // If the data has no file list, files stays empty and the comparison of the paths in the
        // test fails.
        if (data->GetData(&hdrop, &medium) == S_OK) {
            const auto drop = static_cast<HDROP>(medium.hGlobal);
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT index = 0; index < count; ++index) {
                // MAX_PATH counts the closing null, so the buffer holds names of up to 259
                // characters.
                wchar_t name[MAX_PATH] = {};
                DragQueryFileW(drop, index, name, MAX_PATH);
                files.push_back(utf8_from_wide(name));
            }
            // After GetData the receiver has to release the medium. The drop handle is the same
            // memory, so this must come after the last name is read.
            ReleaseStgMedium(&medium);
        }
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }

    std::vector<std::string> files;
    std::optional<POINT> dropped_at;

private:
    // The test owns the object on its stack; the count only has to balance.
    std::atomic<ULONG> references_{1};
};

// Gives each test a visible window that the drag code finds under the label "main". The window
// takes no drops until a test registers a target for it.
class DragOutWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The system's drag and drop works only on a thread that has initialized OLE. S_FALSE, for
        // a thread that had done so before, counts as success too.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"QuillarbyDragOutTest";
        // The class stays registered between tests. A later registration in the same process
        // fails, and the window is then made from the existing class.
        RegisterClassW(&window_class);
        // The window covers x from 100 to 399 and y from 100 to 299, so the pointer position (250,
        // 200) used by the tests is well inside. Being topmost keeps ordinary windows from lying
        // over that point.
        window_ = CreateWindowExW(WS_EX_TOPMOST, L"QuillarbyDragOutTest", L"drag out",
                                  WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        UpdateWindow(window_);
    }
    void TearDown() override {
        if (window_ != nullptr) {
            RevokeDragDrop(window_);
            DestroyWindow(window_);
        }
        OleUninitialize();
    }

    // The lookup reads window_ when it is called, not when it is made, so it sees the window that
    // SetUp creates later. Any other label gives null, which stands for a window that is gone.
    Win32DragOut drag_out_{
        [this](std::string_view label) -> HWND { return label == "main" ? window_ : nullptr; }};
    HWND window_ = nullptr;
};

// Runs one drag and hands back its answer. The callback writes to locals by reference, so this
// relies on start_drag answering before it returns; the system's drag loop blocks until the drop.
Result<DragOutEnd> run_drag(Win32DragOut& drag_out, std::string_view label,
                            std::vector<std::string> paths) {
    std::optional<Result<DragOutEnd>> answer;
    int answers = 0;
    drag_out.start_drag(label, DragOutRequest{std::move(paths), {}}, [&](Result<DragOutEnd> end) {
        ++answers;
        answer = std::move(end);
    });
    // A missing answer and a repeated one both fail here. An EXPECT is used because an ASSERT
    // cannot return from a function with a result; without an answer the caller gets a failure.
    EXPECT_EQ(answers, 1);
    return answer.value_or(failure("no answer"));
}

TEST_F(DragOutWindow, ADropOntoAWindowThatTakesFilesIsDroppedWithThePaths) {
    RecordingDropTarget target;
    ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
    ASSERT_TRUE(SetCursorPos(250, 200));
    // The folder name of the second path is two characters of three UTF-8 bytes each, so the
    // comparison below also covers the way to UTF-16 and back.
    const std::vector<std::string> paths = {"C:\\Sounds\\door.wav",
                                            "C:\\\xE5\xA3\xB0\xE9\x9F\xB3\\rain.wav"};
    const auto end = run_drag(drag_out_, "main", paths);
    ASSERT_TRUE(end) << end.error();
    EXPECT_EQ(end->result, DragOutResult::dropped);
    EXPECT_EQ(end->position, (PhysicalPosition{250, 200}));
    EXPECT_EQ(target.files, paths);
}

TEST_F(DragOutWindow, ADropWhereNothingTakesFilesIsCancelled) {
    // The window takes no drops.
    ASSERT_TRUE(SetCursorPos(250, 200));
    // A cancelled drag is a successful answer with its own result, not an error.
    const auto end = run_drag(drag_out_, "main", {"C:\\Sounds\\door.wav"});
    ASSERT_TRUE(end) << end.error();
    EXPECT_EQ(end->result, DragOutResult::cancelled);
}

// Both requests are refused with an error instead of a cancelled drag. One empty path is enough to
// refuse the whole list, even after a good one.
TEST_F(DragOutWindow, AnUnknownWindowOrABadPathStartsNoDrag) {
    const auto unknown = run_drag(drag_out_, "chat", {"C:\\a.wav"});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "The window chat no longer exists");
    const auto empty = run_drag(drag_out_, "main", {"C:\\a.wav", ""});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "A dragged file's path is empty");
}

} // namespace
} // namespace quillarby::desktop::windows_host
