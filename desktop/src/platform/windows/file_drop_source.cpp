/*
 * Steers a running file drag: OLE calls the source object as keys and buttons change, and it
 * passes the state to `continue_drag_answer`, which cancels, drops or goes on. The object holds no
 * state of its own beyond its reference count.
 */
#include "file_drop_source.h"

#include "webview/com_object.h"

#include <new>

namespace quillarby::desktop::webview {
// The system's interface id, for the object's QueryInterface.
template <>
inline constexpr GUID iid_of<IDropSource> = {
    0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
} // namespace quillarby::desktop::webview

namespace quillarby::desktop::windows_host {
namespace {

class FileDropSource final : public webview::ComObject<IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override {
        return continue_drag_answer(escape_pressed, key_state);
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ~FileDropSource() = default;
};

} // namespace

HRESULT continue_drag_answer(BOOL escape_pressed, DWORD key_state) {
    // Escape is tested first, so it cancels even when the button is released at the same moment.
    if (escape_pressed) {
        return DRAGDROP_S_CANCEL;
    }
    // Other bits do not matter: left button with Shift is 0x0005, and 0x0005 & 0x0001 is not zero,
    // so the drag goes on.
    if ((key_state & MK_LBUTTON) == 0) {
        return DRAGDROP_S_DROP;
    }
    return S_OK;
}

webview::ComPtr<IDropSource> make_file_drop_source() {
    return webview::ComPtr<IDropSource>::adopt(new (std::nothrow) FileDropSource());
}

} // namespace quillarby::desktop::windows_host
