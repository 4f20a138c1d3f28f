#pragma once
// The sidecar's start-up settings, read from the environment the desktop program gives it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillarby::sidecar {

/// Looks one environment variable up; nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

/// The real process environment.
std::optional<std::string> process_env(const char* name);

struct SidecarConfig {
    /// The desktop program's application directory (`QUILLARBY_APP_DIR`) or the per-user default.
    std::filesystem::path app_dir;
    /// True when `app_dir` is the per-user default because `QUILLARBY_APP_DIR` was unset or empty.
    bool app_dir_defaulted = false;
    /// Where the sidecar keeps its own data: `<app_dir>/sidecar`.
    std::filesystem::path data_dir;
    /// The process whose end makes the sidecar stop (`QUILLARBY_HOST_PID`), when given and valid.
    std::optional<pid_t> host_pid;
    // Accepted and kept for the route families that need them; empty when not given.
    std::filesystem::path tools_data_dir;      // QUILLARBY_TOOLS_DATA_DIR
    std::filesystem::path tools_migration_dir; // QUILLARBY_TOOLS_MIGRATION_DIR
    std::filesystem::path resource_dir;        // QUILLARBY_RESOURCE_DIR
    std::filesystem::path worker_library_dir;  // SOUND_LIBRARY_WORKER_DLL_DIR
    std::string keyring_service;               // QUILLARBY_KEYRING_SERVICE
    /// The tool package catalogue: a local folder with `manifest.json`
    /// (`QUILLARBY_TOOLS_CATALOG_DIR`); empty: no packages.
    std::filesystem::path tools_catalog_dir;
    /// The plug-in catalogue: a local folder with `plugins.json` and its pictures
    /// (`QUILLARBY_PLUGINS_CATALOG_DIR`); empty: no plug-ins.
    std::filesystem::path plugins_catalog_dir;
    /// The sound library's folders, one sound database each (`QUILLARBY_SOUND_LIBRARY_DIRS`:
    /// absolute paths separated by ':'); empty when not given.
    std::vector<std::filesystem::path> sound_library_dirs;
    /// The project library's folders (`QUILLARBY_PROJECT_LIBRARY_DIRS`, as above); project audio
    /// is read only inside them.
    std::vector<std::filesystem::path> project_library_dirs;
    /// Test switches, from the command line only (the desktop program passes no arguments).
    /// `--test-streams`: serve the echo stream the transport tests talk to.
    bool test_streams = false;
    /// `--test-crash-at=<step>`: a preferences save or a sound file edit ends the process at that
    /// step, as a crash would (see settings/preferences_store.h and routes/sound_file_edits.h
    /// for the steps).
    std::string test_crash_at;
    /// `QUILLARBY_TEST_FAIL_SAVE_FLAG` (tests of the desktop program, which passes no
    /// arguments): while the file it names exists, the next preferences save fails and removes it.
    std::filesystem::path test_fail_save_flag;
    /// `--test-silent-audio`: previews run on a silent clock instead of the audio output.
    bool test_silent_audio = false;
    /// `--test-chat-seed=<file>`: fills the chat store from that JSON document at start
    /// (see chat/chat_seed.h).
    std::filesystem::path test_chat_seed;
    /// `--test-chat-script`: tests may script the chat socket's turns and read back the frames
    /// it received (see chat/turn_script.h).
    bool test_chat_script = false;
    /// `--test-record-input=<file>`: takes are recorded from that audio file, fed in real time,
    /// instead of the default capture device.
    std::filesystem::path test_record_input;
    /// `--test-bridge`: serve `/test/bridge`, where a test reads and sets the simulated REAPER
    /// Bridge's state and the files it placed.
    bool test_bridge = false;
    /// `--test-audio-devices=<file>`: the audio devices the settings list, as a JSON document
    /// {inputs, outputs, sampleRates, defaultLabel}; without it the lists are empty.
    std::filesystem::path test_audio_devices;
    /// `--test-reaper-resource=<dir>`: the standard REAPER resource folder a Bridge deployment
    /// finds; "none": none is found. Without it: `$XDG_CONFIG_HOME/REAPER` or
    /// `$HOME/.config/REAPER`, when that folder exists.
    std::string test_reaper_resource;
    /// `--test-tools-steps`: each chunk a tool job copies waits for a step granted through
    /// POST /test/tools/steps, so tests decide how far a copy gets.
    bool test_tools_steps = false;
    /// `--test-plugins`: serve /test/plugins, where a test sets what the simulated REAPER answers
    /// to plug-in imports and reads what it inserted.
    bool test_plugins = false;
    /// `--test-tools-chunk-bytes=<n>`: bytes a tool job copies per chunk (0: the default).
    std::uint64_t test_tools_chunk_bytes = 0;
    /// `--test-tools-quota=<bytes>`: room for tool installations and staged files.
    std::optional<std::uint64_t> test_tools_quota_bytes;
    /// `--test-ucs-pace-ms=<n>`: a UCS classification job waits this long before each sound.
    std::chrono::milliseconds test_ucs_pace{0};
    /// `--test-ucs-steps`: each sound a UCS classification job takes waits for a step granted
    /// through POST /test/ucs/steps, so tests decide how far a job gets.
    bool test_ucs_steps = false;
    /// `--test-scan-pipeline`: imports are import-pipeline jobs, listed by GET
    /// /sound-library/imports, instead of direct scans.
    bool test_scan_pipeline = false;
    /// `--test-scan-file-delay-ms=<n>`: an import pauses this long after each file, so tests
    /// can pause and cancel it midway.
    std::uint64_t test_scan_file_delay_ms = 0;
    /// `--test-plan-steps`: each step of a running chat plan waits for a step granted through
    /// POST /test/chat/plan-steps, so tests find a plan still running.
    bool test_plan_steps = false;
    /// `--test-scan-steps`: each entry an import walks waits for a step granted through
    /// POST /test/scan/steps, so tests decide how far an import gets.
    bool test_scan_steps = false;
    /// Notes for standard error (defaults taken, values ignored).
    std::vector<std::string> notices;
};

/// Reads the decimal process id of `QUILLARBY_HOST_PID`: digits only, greater than zero, within
/// pid_t. Anything else means no watching.
std::optional<pid_t> parse_host_pid(std::string_view text);

/// Splits a ':'-separated folder list; empty entries are dropped, relative ones are noted and
/// dropped.
std::vector<std::filesystem::path> parse_folder_list(std::string_view text,
                                                     std::vector<std::string>& notices);

/// Reads every variable of the process contract. Creates nothing.
SidecarConfig load_config(const EnvLookup& env);

/// Reads the command-line arguments (without the program name) into `config`; answers the
/// problem as text for an argument it does not know.
std::optional<std::string> apply_arguments(const std::vector<std::string_view>& args,
                                           SidecarConfig& config);

/// The file name of the SQLite database inside `data_dir`.
inline constexpr const char* kDatabaseFileName = "sidecar.sqlite3";

} // namespace quillarby::sidecar
