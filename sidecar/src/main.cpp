// quillarby-sidecar: the stand-in backend of the desktop program. It takes no arguments; its
// settings come from the environment (see app/config.h).

#include "app/config.h"
#include "app/run.h"

#include <csignal>
#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: quillarby-sidecar\n"
    "Serves the local API on 127.0.0.1 and prints\n"
    "  VX_SIDECAR_READY port=<port> token=<token>\n"
    "on standard output once it accepts connections.\n"
    "Environment: QUILLARBY_APP_DIR (data in $QUILLARBY_APP_DIR/sidecar), QUILLARBY_HOST_PID\n"
    "(stop when that process ends), QUILLARBY_TOOLS_DATA_DIR, QUILLARBY_TOOLS_MIGRATION_DIR,\n"
    "QUILLARBY_RESOURCE_DIR, SOUND_LIBRARY_WORKER_DLL_DIR, QUILLARBY_KEYRING_SERVICE.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view arg = argv[1];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << "quillarby-sidecar: unexpected argument " << arg << "\n" << kUsage;
        return 2;
    }
    // A host that closed our standard output must not kill us with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return quillarby::sidecar::run_sidecar(
            quillarby::sidecar::load_config(quillarby::sidecar::process_env), std::cout);
    } catch (const std::exception& error) {
        std::cerr << "quillarby-sidecar: " << error.what() << std::endl;
        return 1;
    }
}
