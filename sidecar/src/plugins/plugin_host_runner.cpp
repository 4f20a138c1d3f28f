/*
 * Finds plug-in modules under the configured folders, has a separate host program list their
 * classes or capture an editor, and turns the answers into catalogue entries or PNG bytes. scan
 * and capture both go through run_host, which prepares the wine prefix on first use, gives the run
 * a folder of its own, builds the argument list and reads the result file once the process has
 * ended. A successful run's folder is removed, while a failed one's stays until a runner is next
 * constructed on the same work folder. In direct mode the host is started without wine and the
 * prefix is left alone.
 */
#include "plugins/plugin_host_runner.h"

#include "app/config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

/// Most modules one scan lists.
constexpr std::size_t kMaxModules = 2000;

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// of non-ASCII names can be where char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// The host's format for a module name, or "" for a file that is no plug-in module.
std::string format_of(const fs::path& module) {
    // Folded to lower case, so "Verb.VST3" and "verb.vst3" both count as modules.
    const auto extension = lower(module.extension().string());
    if (extension == ".vst3") {
        return "VST3";
    }
    if (extension == ".clap") {
        return "CLAP";
    }
    if (extension == ".dll") {
        return "VST2";
    }
    return {};
}

bool is_within(const fs::path& path, const fs::path& folder) {
    // Works on path components, so /plugins2 is not taken to lie inside /plugins as a text prefix
    // test would have it. A folder counts as within itself. Links are not resolved here;
    // inside_folders resolves both sides before it calls this.
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

/// A device-category label for the host's category text ("Fx|Reverb", "Instrument|Synth", …).
std::string category_label(const std::string& category) {
    static const std::vector<std::pair<std::string, std::string>> kWords = {
        {"reverb", "Reverb"},
        {"delay", "Delay"},
        {"eq", "EQ"},
        {"dynamics", "Dynamics"},
        {"compressor", "Dynamics"},
        {"filter", "Filter"},
        {"distortion", "Drive"},
        {"modulation", "Modulation"},
        {"pitch", "Pitch"},
        {"analyzer", "Analyzer"},
        {"synth", "Synth"},
        {"synthesizer", "Synth"},
        {"sampler", "Sampler"},
        {"drum", "Drums"},
        {"piano", "Piano / Keys"},
        {"mastering", "Mastering"},
        {"spatial", "Spatial"},
        {"surround", "Spatial"},
        {"tools", "Utility"},
        {"utility", "Utility"}};
    // The order of the parts decides, not the order of the table: "Fx|Reverb" passes over "fx" and
    // gives "Reverb", and "Instrument|Synth" gives "Synth". Parts are compared whole and in lower
    // case, so new words in the table must be lower case.
    std::stringstream parts(lower(category));
    std::string part;
    while (std::getline(parts, part, '|')) {
        for (const auto& [word, label] : kWords) {
            if (part == word) {
                return label;
            }
        }
    }
    return "Other";
}

std::string function_of(const std::string& category) {
    std::stringstream parts(lower(category));
    std::string part;
    std::string function = "effect";
    // An instrument part wins wherever it stands: "Note-Effect|Synth" turns to "midi_fx" and then
    // to "instrument", and a note-effect part after an instrument changes nothing.
    while (std::getline(parts, part, '|')) {
        if (part == "instrument" || part == "synth" || part == "synthesizer") {
            function = "instrument";
        } else if (part == "note-effect" && function == "effect") {
            function = "midi_fx";
        }
    }
    return function;
}

} // namespace

PluginHostSettings
plugin_host_settings_from(const std::function<std::optional<std::string>(const char*)>& env,
                          const fs::path& data_dir, std::vector<std::string>& notices) {
    PluginHostSettings settings;
    const auto value = [&](const char* name) {
        // A variable set to an empty text counts as unset, so an empty WINEPREFIX still leads to
        // the default prefix below data_dir.
        auto found = env(name);
        return found && !found->empty() ? *found : std::string();
    };
    settings.plugin_dirs = parse_folder_list(value("QUILLARBY_PLUGIN_DIRS"), notices);
    settings.host = value("QUILLARBY_PLUGIN_HOST");
    settings.launcher = value("QUILLARBY_PLUGIN_HOST_LAUNCHER");
    if (settings.launcher.empty() && !settings.host.empty()) {
        // The build puts the launcher at plugin_host/tests/wine beside plugin_host/src/windows.
        settings.launcher = settings.host.parent_path().parent_path().parent_path() / "tests" /
                            "wine" / "capture_launcher.exe";
    }
    // Assigned only when given, so that the loader path PluginHostSettings starts with stays in
    // force otherwise.
    if (const auto loader = value("QUILLARBY_WINE_LOADER"); !loader.empty()) {
        settings.wine_loader = loader;
    }
    const auto prefix = value("WINEPREFIX");
    settings.wine_prefix = prefix.empty() ? data_dir / "wineprefix" : fs::path(prefix);
    settings.display = value("DISPLAY");
    // The runner's constructor deletes this folder with everything in it, so nothing lasting may
    // be kept there. The default prefix therefore sits beside it, not inside.
    settings.work_dir = data_dir / "plugin-host";
    return settings;
}

CatalogueEntry entry_for_class(const fs::path& folder, const fs::path& module,
                               const HostClass& listed) {
    CatalogueEntry entry;
    entry.format = format_of(module);
    // The path is taken relative to the plug-in folder, so the id stays the same when the whole
    // folder moves: /fx/Acme/Verb.vst3 below /fx with class 01 becomes "vst3:Acme/Verb.vst3#01".
    // The class id sets apart several plug-ins in one module.
    entry.id = lower(entry.format) + ":" + module.lexically_relative(folder).generic_string() +
               "#" + listed.class_id;
    entry.name = listed.name.empty() ? module.stem().string() : listed.name;
    entry.creator = listed.vendor;
    entry.category = category_label(listed.category);
    entry.function = function_of(listed.category);
    entry.source = "third_party";
    entry.file_version = listed.version;
    entry.host_module = module;
    entry.host_class_id = listed.class_id;
    return entry;
}

// The parameter has been moved from by the time processes_ is built, so the limit is read from
// settings_, which must stay declared before processes_ in the class.
PluginHostRunner::PluginHostRunner(PluginHostSettings settings)
    : settings_(std::move(settings)), processes_(settings_.max_at_once) {
    // Folders of runs of an earlier start (kept when they failed) go now.
    std::error_code error;
    // Two live runners must not share a work folder, as constructing the second would delete the
    // folders of the first one's runs. A removal error is ignored and does not keep the runner
    // from starting.
    if (!settings_.work_dir.empty()) {
        fs::remove_all(settings_.work_dir, error);
    }
}

// Names the first thing that is missing; nothing means that a run can be tried. Direct mode
// returns before the checks for wine, the launcher and the display, as it uses none of them.
std::optional<std::string> PluginHostRunner::unavailable_reason() const {
    if (settings_.plugin_dirs.empty()) {
        return "No plug-in folders are configured (QUILLARBY_PLUGIN_DIRS).";
    }
    if (settings_.host.empty()) {
        return "No plug-in host is configured (QUILLARBY_PLUGIN_HOST).";
    }
    if (!fs::is_regular_file(settings_.host)) {
        return "The plug-in host was not found at " + settings_.host.string() + ".";
    }
    if (settings_.direct) {
        return std::nullopt;
    }
    if (access(settings_.wine_loader.c_str(), X_OK) != 0) {
        return "Wine is not installed (no " + settings_.wine_loader.string() +
               "): the plug-in host is a Windows program.";
    }
    if (!fs::is_regular_file(settings_.launcher)) {
        return "The capture launcher was not found at " + settings_.launcher.string() + ".";
    }
    if (settings_.display.empty()) {
        return "No X display (DISPLAY) for wine to open plug-in editors on.";
    }
    return std::nullopt;
}

bool PluginHostRunner::inside_folders(const fs::path& path) const {
    std::error_code error;
    // Both sides are resolved, so a link inside a folder that leads out of it is refused, and a
    // folder that is itself a link still matches. weakly_canonical accepts a path whose end does
    // not exist, so true does not mean that the file is there. Any error counts as outside.
    const auto resolved = fs::weakly_canonical(path, error);
    if (error) {
        return false;
    }
    return std::any_of(settings_.plugin_dirs.begin(), settings_.plugin_dirs.end(),
                       [&](const fs::path& folder) {
                           std::error_code folder_error;
                           const auto root = fs::weakly_canonical(folder, folder_error);
                           return !folder_error && is_within(resolved, root);
                       });
}

std::vector<fs::path> PluginHostRunner::modules() const {
    // Each module once, by the file it really is: a link to a module inside the folders names
    // the same plug-ins as the module itself, which is listed under its own path.
    struct Found {
        fs::path path;
        fs::path resolved;
        bool link = false;
    };
    std::vector<Found> found;
    for (const auto& folder : settings_.plugin_dirs) {
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                              error);
        // An error ends the walk of this folder only; modules found so far are kept and the next
        // folder is still walked. Links to directories are not descended into.
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
            const auto& path = walk->path();
            // Hidden names are skipped, and a hidden folder together with all that is below it.
            if (path.filename().string().starts_with(".")) {
                if (walk->is_directory()) {
                    walk.disable_recursion_pending();
                }
                continue;
            }
            const auto format = format_of(path);
            // An ordinary folder also ends here, but recursion stays on for it, so the walk goes
            // down into it next.
            if (format.empty()) {
                continue;
            }
            if (walk->is_directory()) {
                // A bundle: the host finds the binary inside.
                walk.disable_recursion_pending();
                // Only VST3 comes as a bundle folder here. A folder named like a .clap or .dll
                // module is neither listed nor searched.
                if (format != "VST3") {
                    continue;
                }
            } else if (!walk->is_regular_file()) {
                continue;
            }
            // The limit counts links as well, since duplicates are dropped only after the walk.
            // Beyond it the walk goes on but adds nothing.
            if (inside_folders(path) && found.size() < kMaxModules) {
                std::error_code resolve_error;
                auto resolved = fs::canonical(path, resolve_error);
                found.push_back({path, resolve_error ? path : std::move(resolved),
                                 walk->is_symlink(resolve_error)});
            }
        }
    }
    // The module's own path first, then links to it in path order; the first of each is kept.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.resolved, a.link, a.path) < std::tie(b.resolved, b.link, b.path);
    });
    std::vector<fs::path> modules;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Sorting put equal targets side by side, so a look at the predecessor is enough. If
        // /fx/A.vst3 links to /fx/B.vst3, both resolve to B; the real file sorts before the link,
        // and B is the one listed.
        if (i == 0 || found[i].resolved != found[i - 1].resolved) {
            modules.push_back(found[i].path);
        }
    }
    // The list was ordered by resolved path until here; this gives callers, and so the scan's
    // entries, the order of the listed paths.
    std::sort(modules.begin(), modules.end());
    return modules;
}

std::string PluginHostRunner::host_path(const fs::path& path) const {
    if (settings_.direct) {
        return path.string();
    }
    // Wine's Z: drive maps the Linux root.
    auto text = "Z:" + fs::absolute(path).string();
    // For example /srv/fx/a.vst3 becomes Z:\srv\fx\a.vst3. The path is made absolute first, as the
    // drive letter stands for the root.
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

fs::path PluginHostRunner::wine_inf() const {
    if (!settings_.wine_inf.empty()) {
        return settings_.wine_inf;
    }
    // lib/wine/wine64 (a distribution's) or bin/wine64 (wine's own installation) below the
    // folder that holds share/wine.
    const auto installed = settings_.wine_loader.parent_path();
    // /usr/lib/wine/wine64 finds /usr/share/wine with the first candidate; /opt/wine/bin/wine64
    // tries /opt first and then finds /opt/wine/share/wine with the second.
    for (const auto& top : {installed.parent_path().parent_path(), installed.parent_path()}) {
        std::error_code error;
        if (const auto inf = top / "share" / "wine" / "wine.inf"; fs::is_regular_file(inf, error)) {
            return inf;
        }
    }
    return {};
}

bool PluginHostRunner::prefix_current() const {
    std::error_code error;
    // Without system.reg the folder holds no finished prefix, so one has to be made.
    if (!fs::exists(settings_.wine_prefix / "system.reg", error)) {
        return false;
    }
    const auto inf = wine_inf();
    struct stat inf_stat {};
    if (inf.empty() || ::stat(inf.c_str(), &inf_stat) != 0) {
        return true; // nothing to compare with: wine cannot tell either
    }
    std::ifstream stamp_file(settings_.wine_prefix / ".update-timestamp");
    std::string stamp;
    // A missing or empty stamp file leaves the text empty, which matches neither case and so leads
    // to an update.
    stamp_file >> stamp;
    // Wine writes the time of its wine.inf there ("disable": never update).
    return stamp == "disable" || stamp == std::to_string(inf_stat.st_mtime);
}

void PluginHostRunner::prepare_prefix() {
    // Held for the whole of wineboot, so that scan's other workers wait here instead of starting
    // wine in a half-made prefix. Later calls return at once through prefix_ready_.
    std::lock_guard lock(prefix_mutex_);
    if (prefix_ready_ || settings_.direct) {
        return;
    }
    if (!prefix_current()) {
        // Wine makes or updates a prefix on its first use otherwise, showing its "configuration
        // is being updated" window on the display over the program that asked: done here, once,
        // without a display (and out of the runs' time-outs, as it takes a while).
        std::error_code error;
        fs::create_directories(settings_.wine_prefix, error);
        fs::create_directories(settings_.work_dir, error);
        // Takes a process slot like any other run. run_host holds none yet at this point, so the
        // two cannot block each other even with a single slot. Switching off mscoree and mshtml
        // keeps wine from offering to install Mono and Gecko.
        processes_.run({settings_.wine_loader.string(), "wineboot", "-u"},
                       {"WINEPREFIX=" + settings_.wine_prefix.string(), "WINEDEBUG=-all",
                        "WINEDLLOVERRIDES=mscoree,mshtml=", "DISPLAY"},
                       settings_.work_dir / "wineboot.log", std::chrono::minutes(3));
    }
    // Set however wineboot ended, so it is tried at most once per runner.
    prefix_ready_ = true;
}

PluginHostRunner::Run PluginHostRunner::run_host(const RunArguments& arguments,
                                                 std::chrono::milliseconds timeout) {
    prepare_prefix();
    Run run;
    // The process id and the counter keep folders apart: workers running at the same time get,
    // say, run-4711-5 and run-4711-6.
    run.dir = settings_.work_dir /
              ("run-" + std::to_string(getpid()) + "-" + std::to_string(next_run_.fetch_add(1)));
    std::error_code error;
    // A result.json left under the same name would otherwise be read as this run's answer if the
    // host wrote none.
    fs::remove_all(run.dir, error);
    fs::create_directories(run.dir, error);
    const auto result_file = run.dir / "result.json";
    std::vector<std::string> argv;
    if (settings_.direct) {
        argv = {settings_.host.string()};
    } else {
        // The loader and launcher keep their Linux paths, while paths meant for the Windows host
        // go through host_path.
        argv = {settings_.wine_loader.string(), settings_.launcher.string(), "private",
                host_path(settings_.host)};
    }
    argv.insert(argv.end(), {"--result", host_path(result_file)});
    // The caller's arguments are made only now because they may need the run's folder, as capture
    // does for its output file.
    const auto more = arguments(run.dir);
    argv.insert(argv.end(), more.begin(), more.end());
    run.end = processes_.run(argv,
                             {"WINEPREFIX=" + settings_.wine_prefix.string(), "WINEDEBUG=-all",
                              "WINEDLLOVERRIDES=mscoree,mshtml="},
                             run.dir / "host.log", timeout);
    // Read whatever the end was, since a run that failed or timed out may still have left the
    // stage and code that the message uses.
    run.result = read_host_result(result_file);
    return run;
}

HostScan PluginHostRunner::scan() {
    HostScan scan;
    const auto found = modules();
    scan.modules = found.size();
    struct Listed {
        std::vector<CatalogueEntry> entries;
        std::string failure;
        bool stopped = false;
    };
    // Sized before the workers start and never resized: each worker writes only to the index it
    // claimed, so no lock is needed and the results keep the module order whichever run finishes
    // first.
    std::vector<Listed> listed(found.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // fetch_add hands each index to one worker. With three modules and two workers, whoever
        // finishes first takes index 2, and both stop once they draw a number past the end.
        for (auto index = next.fetch_add(1); index < found.size(); index = next.fetch_add(1)) {
            const auto& module = found[index];
            auto run = run_host(
                [&](const fs::path&) {
                    return std::vector<std::string>{"--enumerate", host_path(module)};
                },
                settings_.list_timeout);
            std::error_code error;
            // An "ok" in the file is not enough: a host that wrote it and then crashed, timed out
            // or exited with another code counts as failed.
            if (run.result.ok && run.end.kind == ProcessEnd::Kind::exited && run.end.code == 0) {
                // The first configured folder that holds the module is the base of its ids, so
                // with nested folders their configured order shapes the id.
                const auto folder =
                    std::find_if(settings_.plugin_dirs.begin(), settings_.plugin_dirs.end(),
                                 [&](const fs::path& each) { return is_within(module, each); });
                for (const auto& each : run.result.classes) {
                    listed[index].entries.push_back(entry_for_class(
                        folder == settings_.plugin_dirs.end() ? module.parent_path() : *folder,
                        module, each));
                }
                fs::remove_all(run.dir, error);
            } else {
                // Noted besides the wording, so that the scan as a whole can be marked as stopped
                // rather than merely as having failures.
                listed[index].stopped = run.end.kind == ProcessEnd::Kind::stopped;
                listed[index].failure =
                    module.string() + ": " + describe_host_failure(run.result, run.end);
                // The run's folder (result, log) stays for a look; the next scan reuses none.
            }
        }
    };
    std::vector<std::jthread> workers;
    // More threads than process slots would only wait in processes_, and more than modules would
    // find nothing to do.
    const auto count = std::min(settings_.max_at_once, found.size());
    for (std::size_t i = 0; i < count; ++i) {
        workers.emplace_back(work);
    }
    // Destroying a jthread joins it, so this waits for all the workers. It must come before the
    // loop below, which reads and moves from what they write.
    workers.clear();
    for (auto& each : listed) {
        scan.stopped = scan.stopped || each.stopped;
        std::move(each.entries.begin(), each.entries.end(), std::back_inserter(scan.entries));
        if (!each.failure.empty()) {
            scan.failures.push_back(std::move(each.failure));
        }
    }
    return scan;
}

HostCapture PluginHostRunner::capture(const CatalogueEntry& entry) {
    // Catalogue-folder entries have no host_module and are refused. For the others the folder test
    // is made afresh, as a link may have changed since the scan.
    if (entry.host_module.empty() || !inside_folders(entry.host_module)) {
        return {{}, "The plug-in is not inside the configured plug-in folders."};
    }
    auto run = run_host(
        [&](const fs::path& dir) {
            return std::vector<std::string>{"--capture",  host_path(entry.host_module),
                                            "--class-id", entry.host_class_id,
                                            "--output",   host_path(dir / "editor.png")};
        },
        settings_.capture_timeout);
    HostCapture capture;
    if (run.result.ok && run.end.kind == ProcessEnd::Kind::exited && run.end.code == 0) {
        // An empty file counts as no picture, even though the host reported success.
        if (auto bytes = read_file_bytes(run.dir / "editor.png"); bytes && !bytes->empty()) {
            capture.png = std::move(*bytes);
        } else {
            capture.error = "The plug-in host reported a capture but wrote no picture.";
        }
    } else {
        capture.error = describe_host_failure(run.result, run.end);
    }
    std::error_code error;
    // Comes after the picture has been read, as editor.png lies in this folder. A run that
    // reported success without a picture has an error set and so keeps its folder and log.
    if (capture.error.empty()) {
        fs::remove_all(run.dir, error);
    }
    return capture;
}

// May end runs in the middle of a scan: its workers still go through the remaining modules, whose
// runs are then refused, and scan returns what it has.
void PluginHostRunner::stop() {
    processes_.stop();
}

} // namespace quillarby::sidecar
