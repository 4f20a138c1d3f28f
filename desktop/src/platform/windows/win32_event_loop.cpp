/*
 * Runs tasks and timers on one thread by way of a hidden window's messages. Posted tasks go into a
 * locked queue, and a wake-up message makes the window procedure run them; timers arrive as
 * WM_TIMER and are looked up by id. The window carries a pointer to the loop, set after creation
 * and cleared before destruction, through which the procedure finds the object. A requested exit
 * code ends the loop once the message in hand is done.
 */
#include "win32_event_loop.h"

#include "win32_error_text.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace quillarby::desktop::windows_host {
namespace {

constexpr wchar_t event_loop_class_name[] = L"QuillarbyEventLoop";
constexpr UINT wake_message = WM_APP + 1;

/// Work on the UI thread runs inside the window procedure: nothing may leave it by exception.
void run_guarded(const std::function<void()>& task) noexcept {
    try {
        task();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillarby: work on the UI thread failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "quillarby: work on the UI thread failed\n");
    }
}

Result<> register_window_class() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The class starts with the default procedure. `create` puts the loop's own procedure on the
    // window later, so messages sent while the window is being created need no loop object.
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = event_loop_class_name;
    // A second loop in the same process finds the class registered already.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return failure("cannot register the event loop's window class: " + last_error_text());
    }
    return {};
}

} // namespace

Result<std::unique_ptr<Win32EventLoop>> Win32EventLoop::create() {
    if (auto registered = register_window_class(); !registered) {
        return failure(registered.error());
    }
    HWND window = CreateWindowExW(0, event_loop_class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return failure("cannot create the event loop's window: " + last_error_text());
    }
    std::unique_ptr<Win32EventLoop> loop(new Win32EventLoop(window));
    // The pointer is stored before the procedure that reads it is installed. It stays valid
    // because the object lives on the heap and cannot be copied; moving the unique_ptr does not
    // move the loop.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(loop.get()));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_procedure));
    return loop;
}

Win32EventLoop::~Win32EventLoop() {
    for (const auto& [id, timer] : timers_) {
        KillTimer(window_, static_cast<UINT_PTR>(id));
    }
    // From here on the procedure finds no loop and leaves everything to the default handling, so
    // messages sent during DestroyWindow cannot reach an object that is going away.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

int Win32EventLoop::run() {
    MSG message;
    while (!exit_code_) {
        // The null window filter takes the messages of every window of this thread, not just the
        // loop's own. 0 means a quit message and -1 an error; without a requested code, `run` then
        // answers 0.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return exit_code_.value_or(0);
}

void Win32EventLoop::post(std::function<void()> task) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(task));
    // One wake-up serves all tasks queued before it is handled. If it cannot be posted, the flag
    // stays false and the next `post` tries again.
    if (!wake_pending_) {
        wake_pending_ = PostMessageW(window_, wake_message, 0, 0) != 0;
    }
}

TimerId Win32EventLoop::start_timer(std::chrono::milliseconds delay, bool repeating,
                                    std::function<void()> task) {
    const TimerId id = next_timer_++;
    // A negative delay counts as 0; cast directly, -5 would become a wait of about 49 days.
    const auto milliseconds = static_cast<UINT>(std::max<std::int64_t>(delay.count(), 0));
    if (SetTimer(window_, static_cast<UINT_PTR>(id), milliseconds, nullptr) == 0) {
        std::fprintf(stderr, "quillarby: cannot start a timer: %s\n", last_error_text().c_str());
        // The id is returned even so. Nothing is stored under it, so cancelling it does nothing.
        return id;
    }
    timers_[id] = TimerTask{repeating, std::move(task)};
    return id;
}

void Win32EventLoop::cancel_timer(TimerId id) {
    // KillTimer does not remove a WM_TIMER already in the queue; `run_timer` ignores one whose id
    // is gone from the map.
    if (timers_.erase(id) > 0) {
        KillTimer(window_, static_cast<UINT_PTR>(id));
    }
}

void Win32EventLoop::request_exit(int code) {
    if (!exit_code_) {
        exit_code_ = code;
        // Wakes the loop, which ends after the current message; a quit message would outlive
        // this loop in the thread's queue and end the next one.
        PostMessageW(window_, WM_NULL, 0, 0);
    }
}

void Win32EventLoop::run_posted() {
    std::deque<std::function<void()>> batch;
    {
        // Taking the whole queue keeps the lock away from the running tasks, which may call `post`
        // themselves. If task A of a batch posts C, C goes into the emptied queue with a wake-up
        // of its own and runs in a later batch.
        std::lock_guard lock(posted_mutex_);
        batch.swap(posted_);
        wake_pending_ = false;
    }
    for (const auto& task : batch) {
        run_guarded(task);
    }
}

void Win32EventLoop::run_timer(TimerId id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        return;
    }
    // The task is copied because its map entry may vanish: a one-shot timer is erased just below,
    // and a repeating task may cancel itself while it runs.
    std::function<void()> task = found->second.task;
    if (!found->second.repeating) {
        cancel_timer(id);
    }
    run_guarded(task);
}

LRESULT CALLBACK Win32EventLoop::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
    auto* self = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == wake_message) {
        self->run_posted();
        return 0;
    }
    if (self != nullptr && message == WM_TIMER) {
        self->run_timer(static_cast<TimerId>(wparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace quillarby::desktop::windows_host
