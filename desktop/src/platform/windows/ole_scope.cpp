/*
 * Pairs one successful `OleInitialize` with one `OleUninitialize`. The flag `entered_` marks the
 * scope that owes the closing call, and a move hands that duty on.
 */
#include "ole_scope.h"

#include "win32_error_text.h"

#include <ole2.h>
#include <utility>

namespace quillarby::desktop::windows_host {

Result<OleScope> OleScope::enter(std::string_view what) {
    const HRESULT result = OleInitialize(nullptr);
    // `S_FALSE` (already initialized on this thread) counts as success and must be balanced as
    // well.
    if (FAILED(result)) {
        return failure("Unable to " + std::string(what) + ": " +
                       win32_error_text(static_cast<std::uint32_t>(result)));
    }
    OleScope scope;
    scope.entered_ = true;
    return scope;
}

OleScope::OleScope(OleScope&& other) noexcept : entered_(std::exchange(other.entered_, false)) {}

OleScope::~OleScope() {
    if (entered_) {
        OleUninitialize();
    }
}

} // namespace quillarby::desktop::windows_host
