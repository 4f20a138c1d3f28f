#pragma once
// The service that this Windows build does not have yet, as a seam: the opener. It answers
// plainly that it is missing.

#include "platform.h"

namespace quillarby::desktop::windows_host {

/// No opener: every request answers that opening is not available.
class NullOpener final : public Opener {
public:
    Result<> open_url(const std::string&) override { return unavailable(); }
    Result<> reveal_item(const std::string&) override { return unavailable(); }

private:
    static Result<> unavailable() {
        return failure("Opening addresses and files is not available in this build");
    }
};

} // namespace quillarby::desktop::windows_host
