// quillarby-sidecar: the stand-in backend of the desktop program. Its settings come from the
// environment (see app/config.h); its only arguments are switches for tests.

#include "app/config.h"
#include "app/run.h"

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

// Adjacent literals are joined with nothing between them, so each output line needs its own "\n";
// the "POST " piece has none because its path follows in the next literal. The text goes to
// standard output for help and to standard error after a bad argument.
constexpr std::string_view kUsage =
    "usage: quillarby-sidecar\n"
    "Serves the local API on 127.0.0.1 and prints\n"
    "  VX_SIDECAR_READY port=<port> token=<token>\n"
    "on standard output once it accepts connections.\n"
    "Environment: QUILLARBY_APP_DIR (data in $QUILLARBY_APP_DIR/sidecar), QUILLARBY_HOST_PID\n"
    "(stop when that process ends), QUILLARBY_TOOLS_DATA_DIR, QUILLARBY_TOOLS_MIGRATION_DIR,\n"
    "QUILLARBY_RESOURCE_DIR, SOUND_LIBRARY_WORKER_DLL_DIR, QUILLARBY_KEYRING_SERVICE,\n"
    "QUILLARBY_SOUND_LIBRARY_DIRS (sound library folders, separated by ':'),\n"
    "QUILLARBY_PROJECT_LIBRARY_DIRS (project library folders, likewise),\n"
    "QUILLARBY_TOOLS_CATALOG_DIR (the tool package catalogue: a folder with manifest.json),\n"
    "QUILLARBY_PLUGIN_DIRS (plug-in folders, separated by ':') and QUILLARBY_PLUGIN_HOST\n"
    "(Quillarby Plugin Host.exe, run under wine: QUILLARBY_WINE_LOADER, WINEPREFIX, DISPLAY).\n"
    "Test switches: --test-streams (serve the echo stream /ws/echo),\n"
    "  --test-crash-at=<step> (end abruptly at a step of a preferences save),\n"
    "  --test-silent-audio (previews run on a silent clock, never the audio output),\n"
    "  --test-chat-seed=<file> (fill the chat store from a JSON document at start),\n"
    "  --test-bridge (serve /test/bridge, the simulated REAPER Bridge's state),\n"
    "  --test-record-input=<file> (record takes from that audio file, fed in real time),\n"
    "  --test-audio-devices=<file> (the audio devices the settings list, as JSON),\n"
    "  --test-reaper-resource=<dir|none> (the standard REAPER resource folder),\n"
    "  --test-tools-steps (tool jobs copy one chunk per step granted by POST /test/tools/steps),\n"
    "  --test-tools-chunk-bytes=<n> (bytes per copied chunk), --test-tools-quota=<bytes>,\n"
    "  --test-scan-steps (imports walk one entry per step granted by POST /test/scan/steps),\n"
    "  --test-plan-steps (chat plans take one step per step granted by POST "
    "/test/chat/plan-steps),\n"
    "  --test-ucs-steps (UCS jobs classify one sound per step granted by POST /test/ucs/steps).\n";

} // namespace

// The exit status is 0 after help, 2 when an argument is rejected, 1 when an exception ends the
// start or the run, and otherwise whatever run_sidecar returns.
int main(int argc, char** argv) {
    // The views refer to the argv strings, which last as long as the process, so nothing is
    // copied.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Answered before any settings are loaded, so help works whatever the environment holds. Only
    // the first argument is looked at: in "--test-streams --help" the second word goes to
    // apply_arguments.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // A host that closed our standard output must not kill us with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        auto config = quillarby::sidecar::load_config(quillarby::sidecar::process_env);
        // Runs on the config already filled from the environment. A returned value is the text of
        // a problem; an empty result means the arguments were accepted.
        if (const auto problem = quillarby::sidecar::apply_arguments(args, config)) {
            std::cerr << "quillarby-sidecar: " << *problem << "\n" << kUsage;
            return 2;
        }
        return quillarby::sidecar::run_sidecar(config, std::cout);
    } catch (const std::exception& error) {
        // Catches what load_config, apply_arguments and run_sidecar throw on this thread; an
        // exception that escapes another thread does not arrive here.
        std::cerr << "quillarby-sidecar: " << error.what() << std::endl;
        return 1;
    }
}
