#pragma once
// The pipes of a child's standard streams on Windows.

#include "result.h"
#include "win32_handle.h"

namespace quillarby::desktop::windows_host {

struct PipeEnds {
    UniqueHandle parent_end;
    UniqueHandle child_end; ///< inheritable
};

/// The child's standard input: the parent writes, the child reads.
Result<PipeEnds> make_input_pipe();

/// An output stream of the child: the child writes, the parent reads with overlapped reads.
Result<PipeEnds> make_output_pipe();

} // namespace quillarby::desktop::windows_host
