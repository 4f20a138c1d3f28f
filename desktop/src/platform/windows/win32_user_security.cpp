/*
 * Reads which user a process runs as and turns a user into an access list. Both questions about
 * processes go through the process's token to the text form of its SID, so users are compared as
 * strings, and the same text is what `OwnerOnlySecurity::create` puts into its descriptor string.
 */
#include "win32_user_security.h"

#include "win32_error_text.h"
#include "win32_handle.h"

// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

#include <optional>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

/// The SID text of the token's user, or nothing.
std::optional<std::wstring> token_user_sid(HANDLE token) {
    DWORD size = 0;
    // This first call is expected to fail and only gives the size: the SID lies behind the
    // TOKEN_USER in the same buffer, and its length varies.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return std::nullopt;
    }
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return std::nullopt;
    }
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

std::optional<std::wstring> process_user_sid(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return std::nullopt;
    }
    // Closes the token on return, whether its user could be read or not.
    const UniqueHandle owned(token);
    return token_user_sid(token);
}

} // namespace

Result<std::wstring> current_user_sid() {
    const std::optional<std::wstring> sid = process_user_sid(GetCurrentProcess());
    if (!sid) {
        return failure("cannot read the user of this process: " + last_error_text());
    }
    return *sid;
}

bool process_runs_as(DWORD process_id, const std::wstring& user_sid) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) {
        return false;
    }
    const std::optional<std::wstring> sid = process_user_sid(process.get());
    // A process that cannot be opened or a token that cannot be read also gives false, so false
    // does not prove another user.
    return sid && *sid == user_sid;
}

Result<std::unique_ptr<OwnerOnlySecurity>> OwnerOnlySecurity::create(const std::wstring& user_sid) {
    // Protected list ("P": nothing inherited) with one entry: generic all to the user.
    const std::wstring text = L"D:P(A;;GA;;;" + user_sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return failure("cannot make the security descriptor: " + last_error_text());
    }
    return std::unique_ptr<OwnerOnlySecurity>(new OwnerOnlySecurity(descriptor));
}

OwnerOnlySecurity::OwnerOnlySecurity(PSECURITY_DESCRIPTOR descriptor) noexcept
    : descriptor_(descriptor) {
    // Only the pointer is stored, so `attributes_` is good for as long as `descriptor_`, which the
    // destructor frees.
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
}

OwnerOnlySecurity::~OwnerOnlySecurity() {
    LocalFree(descriptor_);
}

} // namespace quillarby::desktop::windows_host
