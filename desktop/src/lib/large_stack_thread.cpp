/*
 * Runs a function on a POSIX thread with a requested stack size and blocks until it ends. Errors
 * from preparing, creating or joining the thread come back as text.
 */
#include "large_stack_thread.h"

#include "std_file_system.h"

#include <pthread.h>
#include <string>
#include <system_error>

namespace quillarby::desktop {
namespace {

// Has the signature `pthread_create` demands; `argument` points to the caller's `std::function`.
void* run_body(void* argument) {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
}

std::string system_error_text(int code) {
    return os_error_text(std::error_code(code, std::generic_category()));
}

} // namespace

Result<> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body) {
    // Whole mebibytes, rounded down: 8388608 bytes reads as "8MiB".
    const std::string create_failure =
        "unable to create thread with " + std::to_string(stack_bytes / (1024 * 1024)) + "MiB stack";
    pthread_attr_t attributes;
    if (int code = pthread_attr_init(&attributes); code != 0) {
        return failure(create_failure + ": " + system_error_text(code));
    }
    pthread_t thread;
    int code = pthread_attr_setstacksize(&attributes, stack_bytes);
    if (code == 0) {
        // Passing the address of the local `body` works because the join below keeps this frame
        // alive until the thread has finished.
        code = pthread_create(&thread, &attributes, run_body, &body);
    }
    // Destroyed on success and failure alike, before `code` is examined; a created thread no
    // longer needs the attributes.
    pthread_attr_destroy(&attributes);
    if (code != 0) {
        return failure(create_failure + ": " + system_error_text(code));
    }
    if (int join = pthread_join(thread, nullptr); join != 0) {
        return failure("failed to join the context thread: " + system_error_text(join));
    }
    return {};
}

} // namespace quillarby::desktop
