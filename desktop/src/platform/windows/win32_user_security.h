#pragma once
// The calling user's identity, and security attributes that admit that user alone.

#include "result.h"

#include <memory>
#include <string>
#include <windows.h>

namespace quillarby::desktop::windows_host {

/// The calling process's user SID in its text form ("S-1-5-…").
Result<std::wstring> current_user_sid();

/// True when the process `process_id` runs as the user whose SID text is `user_sid`.
bool process_runs_as(DWORD process_id, const std::wstring& user_sid);

/// Security attributes whose list grants every access to the user `user_sid` and nobody else
/// (inherited entries off). Keep the object while the attributes are in use.
class OwnerOnlySecurity {
public:
    static Result<std::unique_ptr<OwnerOnlySecurity>> create(const std::wstring& user_sid);
    ~OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;
    SECURITY_ATTRIBUTES* attributes() noexcept { return &attributes_; }

private:
    explicit OwnerOnlySecurity(PSECURITY_DESCRIPTOR descriptor) noexcept;
    PSECURITY_DESCRIPTOR descriptor_;
    SECURITY_ATTRIBUTES attributes_{};
};

} // namespace quillarby::desktop::windows_host
