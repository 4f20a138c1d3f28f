#include "file_drop_source.h"

#include <atomic>
#include <new>

namespace quillarby::desktop::windows_host {
namespace {

class FileDropSource final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropSource)) {
            *object = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override {
        return continue_drag_answer(escape_pressed, key_state);
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ~FileDropSource() = default;
    std::atomic<ULONG> references_{1};
};

} // namespace

HRESULT continue_drag_answer(BOOL escape_pressed, DWORD key_state) {
    if (escape_pressed) {
        return DRAGDROP_S_CANCEL;
    }
    if ((key_state & MK_LBUTTON) == 0) {
        return DRAGDROP_S_DROP;
    }
    return S_OK;
}

ComRef<IDropSource> make_file_drop_source() {
    return ComRef<IDropSource>::adopt(new (std::nothrow) FileDropSource());
}

} // namespace quillarby::desktop::windows_host
