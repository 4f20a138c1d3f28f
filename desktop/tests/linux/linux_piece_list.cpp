// The Linux program's pieces, over a window set that never makes a window.

#include "fakes.h"
#include "linux_pieces.h"
#include "platform_piece_list.h"

#include <cstdlib>

namespace quillarby::desktop::testing {
namespace {

class IgnoredWindowEvents final : public linux_host::WindowEventSink {
public:
    bool on_close_requested(linux_host::GtkWebWindow&) override { return false; }
    void on_destroyed(linux_host::GtkWebWindow&) override {}
    void on_focus_changed(linux_host::GtkWebWindow&, bool) override {}
    void on_page_loaded(linux_host::GtkWebWindow&, std::string_view) override {}
    void on_file_drop(linux_host::GtkWebWindow&, const FileDropEvent&) override {}
    void on_page_painted(linux_host::GtkWebWindow&) override {}
    void on_page_message(linux_host::GtkWebWindow&, std::string_view,
                         linux_host::PageReply) override {}
};

} // namespace

PlatformPieces tested_platform_pieces() {
    // The updater's package folder goes under the cache folder: a fresh one, not the user's.
    static TempDir cache;
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    static IgnoredWindowEvents events;
    static linux_host::WindowSet windows(nullptr, events);
    return linux_host::linux_pieces(windows, "com.quillarby.desktop.assembly-test", std::nullopt);
}

} // namespace quillarby::desktop::testing
