// Process entry of quillarby_desktop on Linux.

#include "linux_host.h"
#include "sidecar/built_in_digest.h"

#ifdef QUILLARBY_PAGE_PROBE
#include "page_probe.h"
#endif

int main(int argc, char** argv) {
    // With neither macro defined, the extras go to run() with their defaults; the two blocks are
    // independent and can both be compiled in.
    quillarby::desktop::linux_host::RunExtras extras;
#ifdef QUILLARBY_PAGE_PROBE
    // The probe builds are test builds.
    extras.on_page_loaded = quillarby::desktop::linux_host::page_probe_from_environment();
    extras.feedback_endpoint_from_environment = true;
#endif
#ifdef QUILLARBY_UPDATER_TEST_ENDPOINT
    // The braces fill the fields in declared order (endpoint, pubkey, extra_ca_file), so
    // reordering the struct would mix them up.
    extras.updater = quillarby::desktop::linux_host::UpdaterTestSettings{
        QUILLARBY_UPDATER_TEST_ENDPOINT, QUILLARBY_UPDATER_TEST_PUBKEY,
        QUILLARBY_UPDATER_TEST_EXTRA_CA};
#endif
    return quillarby::desktop::linux_host::run(
        argc, argv, quillarby::desktop::sidecar::built_in_sidecar_digest(), std::move(extras));
}
