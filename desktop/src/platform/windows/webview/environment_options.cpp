/*
 * Builds the options object from which the web-view runtime learns the custom schemes, and
 * implements the two COM classes this takes. make_environment_options turns each CustomScheme into
 * a registration object, then hands the finished list to one options object, which holds a
 * reference to each. Text and list getters give the caller its own CoTaskMem copies or counted
 * references, so later changes here don't touch them. Failures leave the COM methods as HRESULTs
 * and the factory as a null pointer.
 */
#include "environment_options.h"

#include "com_object.h"
#include "page_bridge/app_origin.h"

#include <cstring>
#include <objbase.h>

namespace quillarby::desktop::webview {
namespace {

/// A copy of `text` that the caller frees with CoTaskMemFree, as the interface asks.
HRESULT task_copy(const std::wstring& text, LPWSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    // The size is in bytes and includes the terminator: a nine-letter text needs (9 + 1) * 2 = 20,
    // as wchar_t is two bytes on Windows. The copy below relies on c_str() ending in that
    // terminator.
    const auto bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*out == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
}

HRESULT store_text(LPCWSTR value, std::wstring& into) {
    // An exception must not cross the COM boundary, so a failed allocation becomes an HRESULT.
    // Null is stored as an empty text, because assigning a null pointer to a std::wstring is
    // undefined.
    try {
        into = value != nullptr ? value : L"";
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Widens char by char with no decoding, so it is right only for ASCII: a UTF-8 letter of two bytes
// would become two wrong wide characters.
std::wstring wide_ascii(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

// Holds its scheme by value, so a registration can outlive the CustomScheme it was made from. The
// setters change this copy; the name has no setter.
class SchemeRegistration final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
public:
    explicit SchemeRegistration(CustomScheme scheme) : scheme_(std::move(scheme)) {}

    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override {
        return task_copy(scheme_.name, name);
    }
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override {
        return flag(scheme_.treat_as_secure, secure);
    }
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL secure) override {
        scheme_.treat_as_secure = secure != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
        if (count == nullptr || origins == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        *origins = nullptr;
        // Both outputs are already cleared, so every early return from here on leaves the caller a
        // count of 0 and a null list, with nothing to free.
        const auto& allowed = scheme_.allowed_origins;
        if (allowed.empty()) {
            return S_OK;
        }
        auto* list = static_cast<LPWSTR*>(CoTaskMemAlloc(allowed.size() * sizeof(LPWSTR)));
        if (list == nullptr) {
            return E_OUTOFMEMORY;
        }
        for (std::size_t i = 0; i < allowed.size(); ++i) {
            // A copy can fail midway. If the third text fails, i is 2, so list[0] and list[1] are
            // freed and then the array itself; list[2] is null from the failed allocation.
            if (const HRESULT copied = task_copy(allowed[i], &list[i]); FAILED(copied)) {
                for (std::size_t j = 0; j < i; ++j) {
                    CoTaskMemFree(list[j]);
                }
                CoTaskMemFree(list);
                return copied;
            }
        }
        *count = static_cast<UINT32>(allowed.size());
        *origins = list;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override {
        if (count > 0 && origins == nullptr) {
            return E_POINTER;
        }
        try {
            std::vector<std::wstring> allowed;
            for (UINT32 i = 0; i < count; ++i) {
                allowed.emplace_back(origins[i] != nullptr ? origins[i] : L"");
            }
            scheme_.allowed_origins = std::move(allowed);
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* has_authority) override {
        return flag(scheme_.has_authority, has_authority);
    }
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL has_authority) override {
        scheme_.has_authority = has_authority != FALSE;
        return S_OK;
    }

private:
    static HRESULT flag(bool value, BOOL* out) {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = value ? TRUE : FALSE;
        return S_OK;
    }
    CustomScheme scheme_;
};

// The two interfaces share only IUnknown, so a caller holding the first one reaches the scheme
// list through QueryInterface.
class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4> {
public:
    explicit EnvironmentOptions(std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes)
        : schemes_(std::move(schemes)) {}

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return task_copy(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        return store_text(value, arguments_);
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
        return task_copy(language_, value);
    }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        return store_text(value, language_);
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return task_copy(target_version_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return store_text(value, target_version_);
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (allow == nullptr) {
            return E_POINTER;
        }
        *allow = single_sign_on_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        single_sign_on_ = allow;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
        UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
        if (count == nullptr || registrations == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        *registrations = nullptr;
        if (schemes_.empty()) {
            return S_OK;
        }
        auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
            CoTaskMemAlloc(schemes_.size() * sizeof(ICoreWebView2CustomSchemeRegistration*)));
        if (list == nullptr) {
            return E_OUTOFMEMORY;
        }
        // Each entry is a reference of the caller's own.
        for (std::size_t i = 0; i < schemes_.size(); ++i) {
            // The temporary copy adds a reference and release() gives it away without dropping it,
            // so the count rises by one for the caller while schemes_ keeps its own. A null entry
            // passes through as null.
            list[i] = ComPtr<ICoreWebView2CustomSchemeRegistration>(schemes_[i]).release();
        }
        *count = static_cast<UINT32>(schemes_.size());
        *registrations = list;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
        UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) override {
        if (count > 0 && registrations == nullptr) {
            return E_POINTER;
        }
        try {
            // The caller keeps its references to the pointers it passes, so retain adds one for
            // this object. If push_back throws, the local list releases what it gathered and
            // schemes_ stays as it was.
            std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes;
            for (UINT32 i = 0; i < count; ++i) {
                schemes.push_back(
                    ComPtr<ICoreWebView2CustomSchemeRegistration>::retain(registrations[i]));
            }
            schemes_ = std::move(schemes);
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

private:
    std::wstring arguments_;
    std::wstring language_;
    std::wstring target_version_;
    BOOL single_sign_on_ = FALSE;
    std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

} // namespace

ComPtr<ICoreWebView2EnvironmentOptions>
make_environment_options(std::vector<CustomScheme> schemes) {
    try {
        std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> registrations;
        for (auto& scheme : schemes) {
            auto registration = ComPtr<ICoreWebView2CustomSchemeRegistration>::adopt(
                new_com_object<SchemeRegistration>(std::move(scheme)));
            // A partial set is not returned: one failed registration makes the whole result null,
            // and the registrations made so far are released with the vector.
            if (!registration) {
                return {};
            }
            registrations.push_back(std::move(registration));
        }
        return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(
            new_com_object<EnvironmentOptions>(std::move(registrations)));
    } catch (...) {
        return {};
    }
}

CustomScheme app_custom_scheme() {
    // The two flags are positional, secure first and then authority, in the order CustomScheme
    // declares them. The allowed list has one entry, the program's own origin.
    return CustomScheme{wide_ascii(kAppScheme), true, true, {wide_ascii(kAppOrigin)}};
}

} // namespace quillarby::desktop::webview
