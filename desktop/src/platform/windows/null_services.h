#pragma once
// The services that this Windows build does not have yet, as seams: the sidecar supervisor's
// process launcher, the file dialogs and the opener. Each answers plainly that it is missing.

#include "platform.h"
#include "sidecar_service.h"

namespace quillarby::desktop::windows_host {

/// No sidecar: no endpoint, start succeeds, shutdown has nothing to stop.
class NullSidecarService final : public SidecarService {
public:
    std::optional<SidecarEndpoint> endpoint() const override { return std::nullopt; }
    Result<> start() override { return {}; }
    void shutdown() override {}
};

/// No file dialogs: every dialog ends as cancelled.
class NullFileDialogs final : public FileDialogs {
public:
    void show_file_dialog(std::string_view, const FileDialogRequest&, Done done) override {
        done(std::nullopt);
    }
};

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
