/*
 * Ends the process with a message, through a replaceable handler or else through standard error
 * and an optional notice. Handler and notice sit in function-local statics behind one mutex. Each
 * is copied or taken out under the lock and called after its release, so it may itself call the
 * functions here without a deadlock.
 */
#include "stop_program.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace quillarby::desktop {
namespace {

std::mutex& handler_mutex() {
    static std::mutex mutex;
    return mutex;
}

StopHandler& installed_handler() {
    static StopHandler handler;
    return handler;
}

FatalNotice& installed_notice() {
    static FatalNotice notice;
    return notice;
}

[[noreturn]] void default_stop(std::string_view message) {
    print_diagnostic_line(message);
    std::fflush(stderr);
    FatalNotice notice;
    {
        std::lock_guard lock(handler_mutex());
        // Taken out: a second stop while the first message shows does not show its own.
        notice = std::exchange(installed_notice(), FatalNotice());
    }
    if (notice) {
        notice(message);
    }
    // `_Exit` runs no destructors or exit handlers, which might depend on the broken state; it
    // need not flush streams either, so standard error is flushed above.
    std::_Exit(kFatalExitCode);
}

} // namespace

void print_diagnostic_line(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void stop_program(std::string_view message) {
    StopHandler handler;
    {
        std::lock_guard lock(handler_mutex());
        handler = installed_handler();
    }
    if (handler) {
        handler(message);
    }
    default_stop(message);
}

FatalNotice set_fatal_notice(FatalNotice notice) {
    std::lock_guard lock(handler_mutex());
    return std::exchange(installed_notice(), std::move(notice));
}

StopHandler set_stop_handler(StopHandler handler) {
    std::lock_guard lock(handler_mutex());
    return std::exchange(installed_handler(), std::move(handler));
}

} // namespace quillarby::desktop
