/*
 * Sets up libgcrypt on the first call and repeats that call's result afterwards; concurrent first
 * callers wait in call_once.
 */
#include "gcrypt_handles.h"

#include <mutex>

namespace quillarby::desktop::updater {

bool gcrypt_ready() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        // If the process has already initialised the library, its existing settings are left
        // alone.
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            ready = true;
            return;
        }
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
            return;
        }
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        ready = true;
    });
    return ready;
}

} // namespace quillarby::desktop::updater
