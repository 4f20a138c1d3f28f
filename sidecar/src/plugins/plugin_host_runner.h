#pragma once
// Lists and captures the plug-ins of the configured plug-in folders with the plug-in host: one
// process per module (listing) or per plug-in (capture), run under wine on a private desktop that
// the capture launcher creates, as the real sidecar runs the host on Windows.

#include "plugins/host_process.h"
#include "plugins/host_result.h"
#include "plugins/plugin_catalog.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct PluginHostSettings {
    /// The plug-in folders (`QUILLARBY_PLUGIN_DIRS`); modules are looked for inside them only.
    std::vector<std::filesystem::path> plugin_dirs;
    /// `Quillarby Plugin Host.exe` (`QUILLARBY_PLUGIN_HOST`).
    std::filesystem::path host;
    /// The Windows program that makes a "QuillarbyCapture_" desktop and starts the host on it
    /// (`QUILLARBY_PLUGIN_HOST_LAUNCHER`; by default `capture_launcher.exe` of the same build).
    std::filesystem::path launcher;
    /// The 64-bit wine loader (`QUILLARBY_WINE_LOADER`, default /usr/lib/wine/wine64).
    std::filesystem::path wine_loader = "/usr/lib/wine/wine64";
    /// `WINEPREFIX`, else `<data dir>/wineprefix`.
    std::filesystem::path wine_prefix;
    /// Wine's `wine.inf`, whose time a prefix made or updated by this wine carries in its
    /// `.update-timestamp` (empty: looked for in the `share/wine` folder of the loader's
    /// installation).
    std::filesystem::path wine_inf;
    /// The X display wine draws the editors on (`DISPLAY`).
    std::string display;
    /// Runs `host` itself with Linux paths, without wine or launcher (the tests' fake host).
    bool direct = false;
    /// Where each run's result file and picture are made (and removed after reading).
    std::filesystem::path work_dir;
    std::chrono::milliseconds list_timeout{40000};
    std::chrono::milliseconds capture_timeout{60000};
    std::size_t max_at_once = 2;
};

/// Fills the settings from the environment; `data_dir` is the sidecar's data folder.
PluginHostSettings
plugin_host_settings_from(const std::function<std::optional<std::string>(const char*)>& env,
                          const std::filesystem::path& data_dir, std::vector<std::string>& notices);

struct HostScan {
    std::vector<CatalogueEntry> entries;
    std::size_t modules = 0;
    /// One line per module that could not be listed: its path and why.
    std::vector<std::string> failures;
    /// The runner was stopped during the scan: the list is incomplete.
    bool stopped = false;
};

struct HostCapture {
    /// The PNG's bytes; empty when the capture failed.
    std::string png;
    std::string error;
};

class PluginHostRunner {
public:
    explicit PluginHostRunner(PluginHostSettings settings);

    /// Why the host cannot run here (no folders, no host, no wine, no display), else nothing.
    std::optional<std::string> unavailable_reason() const;
    /// Lists the classes of every module in the plug-in folders, a few modules at once.
    HostScan scan();
    /// Captures one listed plug-in's editor.
    HostCapture capture(const CatalogueEntry& entry);
    /// Kills the running host processes; later runs are refused.
    void stop();

    /// The plug-in modules in the folders, in path order (a ".vst3" bundle folder is one module).
    std::vector<std::filesystem::path> modules() const;

private:
    struct Run {
        HostResult result;
        ProcessEnd end;
        std::filesystem::path dir;
    };
    /// The host's arguments after `--result`, given the run's own folder.
    using RunArguments =
        std::function<std::vector<std::string>(const std::filesystem::path& run_dir)>;
    Run run_host(const RunArguments& arguments, std::chrono::milliseconds timeout);
    std::string host_path(const std::filesystem::path& path) const;
    bool inside_folders(const std::filesystem::path& path) const;
    /// Makes the wine prefix, or brings it up to this wine's version, before the first run.
    void prepare_prefix();
    /// Whether the prefix exists and was made or updated by this wine.
    bool prefix_current() const;
    /// The wine.inf to compare the prefix with; empty when none is found.
    std::filesystem::path wine_inf() const;

    PluginHostSettings settings_;
    BoundedProcesses processes_;
    std::mutex prefix_mutex_;
    bool prefix_ready_ = false;
    std::atomic<unsigned> next_run_{0};
};

/// The catalogue fields of one listed class: "VST3"/"VST2"/"CLAP", a category label, a function.
CatalogueEntry entry_for_class(const std::filesystem::path& folder,
                               const std::filesystem::path& module, const HostClass& listed);

} // namespace quillarby::sidecar
