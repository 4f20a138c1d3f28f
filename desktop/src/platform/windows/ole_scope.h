#pragma once
// OLE (and with it COM in a single-threaded apartment) prepared on the calling thread for as long
// as the scope lives; the system counts nested scopes.

#include "result.h"

#include <string_view>

namespace quillarby::desktop::windows_host {

class OleScope {
public:
    /// `what` names the task in the error text ("Unable to <what>: …").
    static Result<OleScope> enter(std::string_view what);
    OleScope(OleScope&& other) noexcept;
    OleScope& operator=(OleScope&&) = delete;
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;
    ~OleScope();

private:
    OleScope() = default;
    bool entered_ = false;
};

} // namespace quillarby::desktop::windows_host
