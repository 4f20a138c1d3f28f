#pragma once
// What the Windows tests against local HTTPS test servers (run natively beside wine) share: the
// environment variables their runner scripts set, files read whole, and the servers' authority
// trusted through the machine's root store of the private wine prefix for the length of a test.
// The clients' own certificate checks stay as they ship.

#include <string>
#include <windows.h>

// After windows.h, which it builds on.
#include <wincrypt.h>

namespace quillarby::desktop::windows_host::testing {

/// The variable's value, or empty when it is not set.
std::string variable(const char* name);

/// The file's bytes, or empty when it cannot be read.
std::string file_text(const std::string& path);

/// The authority of the PEM file in the machine's root store while it lives.
class TrustedAuthority {
public:
    explicit TrustedAuthority(const std::string& pem_path);
    ~TrustedAuthority();
    TrustedAuthority(const TrustedAuthority&) = delete;
    TrustedAuthority& operator=(const TrustedAuthority&) = delete;
    bool trusted() const { return trusted_; }

private:
    PCCERT_CONTEXT authority_ = nullptr;
    bool trusted_ = false;
};

} // namespace quillarby::desktop::windows_host::testing
