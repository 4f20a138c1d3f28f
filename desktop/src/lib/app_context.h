#pragma once
// The built-in application context: configuration with the window definitions, security and
// update settings, package information, the default window icon, the capability grant and the
// embedded web assets. Built once before the event loop, read-only afterwards.

#include "capability_grant.h"
#include "semver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

/// The embedded web UI's provider (assets/asset_provider.h); the context only keeps it.
class AssetProvider;

struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

struct WindowDefinition {
    std::string label;
    /// Entry page within the embedded assets.
    std::string page;
    std::string title;
    LogicalSize size;
    std::optional<LogicalSize> min_size;
    std::optional<LogicalSize> max_size;
    bool centered = false;
    std::optional<Rgba> background_color;
    bool created_at_start = false;
    bool visible = false;
    /// Native title bar and borders.
    bool decorations = false;
    bool transparent = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool focus = true;
    bool focusable = true;
    bool shadow = true;
    bool file_drop_enabled = true;
    /// Kept above other windows (the tray menu).
    bool always_on_top = false;
    /// Left out of the taskbar (the tray menu).
    bool skip_taskbar = false;
};

struct SecuritySettings {
    std::string content_security_policy;
    /// The asset protocol adds the script digests and style nonces to the served policy.
    bool rewrite_policy_for_pages = true;
    bool asset_protocol_enabled = false;
    bool freeze_prototype = false;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    /// In creation order: `main`, then `chat`.
    std::vector<WindowDefinition> windows;
    SecuritySettings security;
    std::string dev_url;
    std::string frontend_dist;
    std::vector<std::string> bundle_icons;
    std::vector<std::string> external_binaries;
    /// Plug-in name -> its settings; holds "updater" with "endpoints" and "pubkey".
    nlohmann::json plugin_settings = nlohmann::json::object();
    /// Where `send_feedback` posts (`feedback.endpoint`); empty when feedback is unavailable.
    std::string feedback_endpoint;

    /// The definition with this label, or null.
    const WindowDefinition* window(std::string_view label) const;
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

/// RGBA pixels, rows from the top, referring to read-only data.
struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

struct AppContext {
    AppConfig config;
    PackageInfo package;
    WindowIcon default_window_icon;
    CapabilityGrant grant;
    /// The web UI; null until the embedded asset table is handed in.
    std::shared_ptr<const AssetProvider> assets;
};

/// Builds the context from the configuration compiled into the program (desktop/config),
/// taking over `assets`. Throws when the built-in data does not parse.
AppContext build_app_context(std::shared_ptr<const AssetProvider> assets);

/// Builds the context from the given JSON texts (the built-in ones by default); for tests of
/// other configurations.
AppContext build_app_context_from(std::string_view config_json, std::string_view grant_json,
                                  std::shared_ptr<const AssetProvider> assets);

/// The default window icon: 32 x 32 RGBA pixels.
WindowIcon default_window_icon();

/// Stack reservation of the context thread.
inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;

/// Runs `builder` on a thread with an 8 MiB stack and waits for it. A thread that cannot be
/// created or joined, or a builder that throws, stops the program (exit code 101): a failing
/// builder's message is printed first, then the line that the context failed.
AppContext build_app_context_on_thread(std::function<AppContext()> builder);

} // namespace quillarby::desktop
