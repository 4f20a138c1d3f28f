#pragma once
// The events of a child process on Windows: its output pipes read line by line with overlapped
// reads and its end watched, all on the thread that asks for the next event.

#include "sidecar/child_process.h"
#include "win32_handle.h"

#include <memory>
#include <windows.h>

namespace quillarby::desktop::windows_host {

/// The child process and its job, shared by the child's handle and its event reader.
struct ProcessRecord {
    UniqueHandle process;
    UniqueHandle job;
    DWORD id = 0;
};

/// The events of the child of `record`, read from the parent's ends of its output pipes (opened
/// for overlapped reads). The exit record comes once the child has ended and everything it
/// wrote has been read, also when a process it started still holds a pipe's write end.
std::unique_ptr<sidecar::ProcessEvents> make_process_events(std::shared_ptr<ProcessRecord> record,
                                                            UniqueHandle stdout_read,
                                                            UniqueHandle stderr_read);

} // namespace quillarby::desktop::windows_host
