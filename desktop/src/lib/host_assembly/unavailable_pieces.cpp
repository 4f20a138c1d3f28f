#include "unavailable_pieces.h"

namespace quillarby::desktop {
namespace {

class UnavailableTrayIcon final : public TrayIcon {
public:
    explicit UnavailableTrayIcon(std::string reason) : reason_(std::move(reason)) {}
    // Drops the event handler along with the settings, so no tray event can ever arrive through
    // it.
    Result<> build(const TrayIconSettings&, EventHandler) override { return failure(reason_); }

private:
    std::string reason_;
};

class UnavailableHotkeys final : public HotkeyBackend {
public:
    explicit UnavailableHotkeys(std::string reason) : reason_(std::move(reason)) {}
    Result<> register_hotkey(const std::string&, HotkeyHandler) override {
        return failure(reason_);
    }
    // Succeeds because no registration can exist here: `register_hotkey` always fails and keeps no
    // handler.
    Result<> unregister_hotkey(const std::string&) override { return {}; }

private:
    std::string reason_;
};

class UnavailableDragSource final : public DragOutSource {
public:
    explicit UnavailableDragSource(std::string reason) : reason_(std::move(reason)) {}
    // The result travels through `done`, since the method returns nothing. It is called before
    // `start_drag` returns, so a caller must be ready for the answer during the call itself.
    void start_drag(std::string_view, DragOutRequest, Done done) override {
        done(failure(reason_));
    }

private:
    std::string reason_;
};

class UnavailableOpener final : public Opener {
public:
    explicit UnavailableOpener(std::string reason) : reason_(std::move(reason)) {}
    Result<> open_url(const std::string&) override { return failure(reason_); }
    Result<> reveal_item(const std::string&) override { return failure(reason_); }

private:
    std::string reason_;
};

// Keeps a reference to the log, which must therefore outlive the dialogs. The reason is logged on
// every request, before `done` runs with no selection.
class UnavailableDialogs final : public FileDialogs {
public:
    UnavailableDialogs(std::string reason, DiagnosticLog& log)
        : reason_(std::move(reason)), log_(log) {}
    void show_file_dialog(std::string_view, const FileDialogRequest&, Done done) override {
        log_.line(reason_);
        done(std::nullopt);
    }

private:
    std::string reason_;
    DiagnosticLog& log_;
};

// Since `start` always fails, there is never an endpoint to report or a process for `shutdown` to
// end, which makes calling it harmless at any time.
class UnavailableSidecar final : public SidecarService {
public:
    explicit UnavailableSidecar(std::string reason) : reason_(std::move(reason)) {}
    std::optional<SidecarEndpoint> endpoint() const override { return std::nullopt; }
    Result<> start() override { return failure(reason_); }
    void shutdown() override {}

private:
    std::string reason_;
};

} // namespace

std::unique_ptr<TrayIcon> unavailable_tray_icon(std::string reason) {
    return std::make_unique<UnavailableTrayIcon>(std::move(reason));
}

std::unique_ptr<HotkeyBackend> unavailable_hotkeys(std::string reason) {
    return std::make_unique<UnavailableHotkeys>(std::move(reason));
}

std::unique_ptr<DragOutSource> unavailable_drag_source(std::string reason) {
    return std::make_unique<UnavailableDragSource>(std::move(reason));
}

std::unique_ptr<Opener> unavailable_opener(std::string reason) {
    return std::make_unique<UnavailableOpener>(std::move(reason));
}

std::unique_ptr<FileDialogs> unavailable_dialogs(std::string reason, DiagnosticLog& log) {
    return std::make_unique<UnavailableDialogs>(std::move(reason), log);
}

std::unique_ptr<SidecarService> unavailable_sidecar(std::string reason) {
    return std::make_unique<UnavailableSidecar>(std::move(reason));
}

} // namespace quillarby::desktop
