/*
 * Turns a child's two output pipes and its process handle into one queue of events, handed out one
 * at a time. When the queue is empty, the reader starts a read on each open pipe, sleeps until a
 * read completes or the process ends, and queues what that gave. Once the process has ended, both
 * pipes are drained and closed before the exit record is queued, so output comes ahead of it.
 * There is no lock: the queue and the read state belong to whichever thread asks for the next
 * event.
 */
#include "win32_process_events.h"

#include "win32_error_text.h"

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace quillarby::desktop::windows_host {
namespace {

using sidecar::ExitRecord;

/// One output pipe of the child, read with overlapped reads so that one thread can wait for
/// both pipes and the child's end at once.
class OutputStream {
public:
    // The event is manual-reset: a wait that sees it signalled leaves it signalled, until the next
    // ReadFile clears it.
    OutputStream(UniqueHandle pipe, bool is_error_output)
        : pipe_(std::move(pipe)), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          is_error_output_(is_error_output) {}
    ~OutputStream() { close(); }
    // While a read is in flight the system holds the addresses of `overlapped_` and `buffer_`, so
    // the object must stay where it is; deleting the copies rules out moves too.
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool open() const { return static_cast<bool>(pipe_); }
    bool reading() const { return reading_; }
    HANDLE event() const { return event_.get(); }

    /// Starts the next read; a pipe whose writers are all gone is finished.
    void start_read(std::deque<sidecar::ProcessEvent>& events) {
        // A read in flight still owns the buffer and the OVERLAPPED, so neither may be reset for a
        // second one.
        if (!open() || reading_) {
            return;
        }
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_.get();
        if (ReadFile(pipe_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr,
                     &overlapped_)) {
            // A read that succeeds at once also signals the event, so its bytes are collected by
            // complete_read() just like those of a pending one.
            reading_ = true;
            return;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            reading_ = true;
        } else {
            end(events, error);
        }
    }

    /// Takes the result of the read in flight; answers false while it has not completed.
    bool complete_read(std::deque<sidecar::ProcessEvent>& events, bool wait) {
        if (!reading_) {
            return true;
        }
        DWORD count = 0;
        if (GetOverlappedResult(pipe_.get(), &overlapped_, &count, wait ? TRUE : FALSE)) {
            reading_ = false;
            take_lines(events, std::string_view(buffer_.data(), count));
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_IO_INCOMPLETE) {
            return false;
        }
        reading_ = false;
        // An aborted read is the one drain() cancelled. The stream stays open then, because bytes
        // may still wait in the pipe.
        if (error != ERROR_OPERATION_ABORTED) {
            end(events, error);
        }
        return true;
    }

    /// The child has ended: everything it wrote is in the pipe. Take it and close the pipe,
    /// also when a process the child started still holds the pipe's write end.
    void drain(std::deque<sidecar::ProcessEvent>& events) {
        if (!open()) {
            return;
        }
        // The cancel can lose the race against arriving data; the waiting call then takes those
        // bytes as usual. Either way no read is in flight afterwards.
        if (!complete_read(events, false)) {
            CancelIoEx(pipe_.get(), &overlapped_);
            complete_read(events, true);
        }
        DWORD available = 0;
        // Peeking first keeps the waiting read from blocking when the pipe is empty but another
        // process holds its write end. In a byte pipe, 10000 waiting bytes are taken as 4096, 4096
        // and 1808.
        while (open() && PeekNamedPipe(pipe_.get(), nullptr, 0, nullptr, &available, nullptr) &&
               available > 0) {
            start_read(events);
            complete_read(events, true);
        }
        if (open()) {
            flush_partial_line(events);
            close();
        }
    }

private:
    void end(std::deque<sidecar::ProcessEvent>& events, DWORD error) {
        // These two errors are the ordinary end of a pipe. Any other is reported, ahead of the
        // unfinished line that was already received.
        if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
            events.push_back(sidecar::ReadFailure{win32_error_text(error)});
        }
        flush_partial_line(events);
        close();
    }

    void close() {
        if (reading_) {
            CancelIoEx(pipe_.get(), &overlapped_);
            DWORD count = 0;
            // Cancelling only asks for the end of the read. Waiting for it here keeps the system
            // from writing into the buffer after the object is gone.
            GetOverlappedResult(pipe_.get(), &overlapped_, &count, TRUE);
            reading_ = false;
        }
        pipe_.reset();
    }

    void take_lines(std::deque<sidecar::ProcessEvent>& events, std::string_view bytes) {
        partial_line_.append(bytes);
        std::size_t line_end = 0;
        // A line keeps its line feed, and the rest waits for more bytes: "ab\ncd" gives "ab\n" and
        // keeps "cd"; a following "e\n" then gives "cde\n".
        while ((line_end = partial_line_.find('\n')) != std::string::npos) {
            push_line(events, partial_line_.substr(0, line_end + 1));
            partial_line_.erase(0, line_end + 1);
        }
    }

    void flush_partial_line(std::deque<sidecar::ProcessEvent>& events) {
        if (!partial_line_.empty()) {
            push_line(events, std::exchange(partial_line_, std::string()));
        }
    }

    void push_line(std::deque<sidecar::ProcessEvent>& events, std::string line) const {
        if (is_error_output_) {
            events.push_back(sidecar::ErrorOutput{std::move(line)});
        } else {
            events.push_back(sidecar::StandardOutput{std::move(line)});
        }
    }

    UniqueHandle pipe_;
    UniqueHandle event_;
    OVERLAPPED overlapped_{};
    std::array<char, 4096> buffer_{};
    std::string partial_line_;
    bool reading_ = false;
    bool is_error_output_ = false;
};

/// Reads the child's two output pipes line by line and watches for its end, all on the thread
/// that asks for the next event.
class Win32ProcessEvents final : public sidecar::ProcessEvents {
public:
    Win32ProcessEvents(std::shared_ptr<ProcessRecord> record, UniqueHandle stdout_read,
                       UniqueHandle stderr_read)
        : record_(std::move(record)), output_(std::move(stdout_read), false),
          errors_(std::move(stderr_read), true) {}

    sidecar::ProcessEvent next() override {
        // A wake-up may bring no event, for example when only half a line arrived, so the wait is
        // repeated.
        while (pending_.empty()) {
            if (exit_reported_) {
                return sidecar::EndOfEvents{};
            }
            wait_for_activity();
        }
        sidecar::ProcessEvent event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }

private:
    void wait_for_activity() {
        std::array<HANDLE, 3> watched{};
        DWORD count = 0;
        for (OutputStream* stream : {&output_, &errors_}) {
            stream->start_read(pending_);
            // start_read() may just have ended the stream; its event would then never be signalled
            // by a read, so it is left out.
            if (stream->reading()) {
                watched[count++] = stream->event();
            }
        }
        watched[count++] = record_->process.get();
        if (WaitForMultipleObjects(count, watched.data(), FALSE, INFINITE) == WAIT_FAILED) {
            pending_.push_back(sidecar::ReadFailure{last_error_text()});
            // finish() needs an ended process, as the exit code of a running one is only a
            // placeholder.
            WaitForSingleObject(record_->process.get(), INFINITE);
            finish();
            return;
        }
        // Both streams are polled without waiting, whichever handle woke the thread, so a busy one
        // cannot hide the other.
        for (OutputStream* stream : {&output_, &errors_}) {
            stream->complete_read(pending_, false);
        }
        if (WaitForSingleObject(record_->process.get(), 0) == WAIT_OBJECT_0) {
            finish();
        }
    }

    void finish() {
        output_.drain(pending_);
        errors_.drain(pending_);
        DWORD code = 0;
        ExitRecord exit;
        if (GetExitCodeProcess(record_->process.get(), &code)) {
            // The unsigned code is kept bit for bit as a signed number: 0xC0000005 becomes
            // -1073741819.
            exit.code = static_cast<std::int32_t>(code);
        } else {
            pending_.push_back(sidecar::ReadFailure{last_error_text()});
        }
        // Queued even when the code could not be read, so that a caller waiting for the exit is
        // always answered.
        pending_.push_back(exit);
        exit_reported_ = true;
    }

    std::shared_ptr<ProcessRecord> record_;
    OutputStream output_;
    OutputStream errors_;
    std::deque<sidecar::ProcessEvent> pending_;
    bool exit_reported_ = false;
};

} // namespace

std::unique_ptr<sidecar::ProcessEvents> make_process_events(std::shared_ptr<ProcessRecord> record,
                                                            UniqueHandle stdout_read,
                                                            UniqueHandle stderr_read) {
    return std::make_unique<Win32ProcessEvents>(std::move(record), std::move(stdout_read),
                                                std::move(stderr_read));
}

} // namespace quillarby::desktop::windows_host
