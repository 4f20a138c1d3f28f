/*
 * Offers a dragged file list to drop targets through COM, in the single form `CF_HDROP` in global
 * memory. `make_file_drop_data` moves the block into a reference-counted object that keeps it
 * until the last `Release`. A receiver may list or test the format first, then `GetData` hands it
 * a copy, so the held block stays available for further requests. Writing data in and change
 * notifications are turned down.
 */
#include "file_drop_data.h"

#include "webview/com_object.h"

#include <new>
#include <shellapi.h>
#include <shlobj.h>

namespace quillarby::desktop::webview {
// The system's interface id, for the object's QueryInterface.
template <>
inline constexpr GUID iid_of<IDataObject> = {
    0x0000010e, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
} // namespace quillarby::desktop::webview

namespace quillarby::desktop::windows_host {
namespace {

FORMATETC hdrop_format() {
    return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// `tymed` is a bit set, so a receiver that accepts several media, such as `TYMED_HGLOBAL |
// TYMED_ISTREAM`, still matches.
bool asks_for_hdrop(const FORMATETC* format) {
    return format != nullptr && format->cfFormat == CF_HDROP &&
           format->dwAspect == DVASPECT_CONTENT && (format->tymed & TYMED_HGLOBAL) != 0;
}

class FileDropData final : public webview::ComObject<IDataObject> {
public:
    explicit FileDropData(GlobalMemory block) : block_(std::move(block)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (medium == nullptr) {
            return E_POINTER;
        }
        if (!asks_for_hdrop(format)) {
            return DV_E_FORMATETC;
        }
        // Called by other programs through COM: nothing may escape.
        try {
            auto copy = copy_global_memory(block_.get());
            if (!copy) {
                return E_OUTOFMEMORY;
            }
            medium->tymed = TYMED_HGLOBAL;
            // The receiver now owns the copy; a null `pUnkForRelease` tells it to free the memory
            // itself, so our wrapper must let go here.
            medium->hGlobal = copy->release();
            medium->pUnkForRelease = nullptr;
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Uses the same test as `GetData`, so the two cannot disagree about a format.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return asks_for_hdrop(format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out != nullptr) {
            out->ptd = nullptr;
        }
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (formats == nullptr) {
            return E_POINTER;
        }
        *formats = nullptr;
        if (direction != DATADIR_GET) {
            return E_NOTIMPL;
        }
        // A local is enough, because the shell's enumerator keeps its own copy of the array.
        FORMATETC offered = hdrop_format();
        return SHCreateStdEnumFmtEtc(1, &offered, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    // Private, so that the object ends through `Release` and not by a direct delete.
    ~FileDropData() = default;
    GlobalMemory block_;
};

} // namespace

// If the allocation fails the constructor does not run, so `block` keeps its memory and frees it,
// and the adopted pointer is null.
webview::ComPtr<IDataObject> make_file_drop_data(GlobalMemory block) {
    return webview::ComPtr<IDataObject>::adopt(new (std::nothrow) FileDropData(std::move(block)));
}

} // namespace quillarby::desktop::windows_host
