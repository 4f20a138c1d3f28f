#pragma once
// Pop and push on the installer's string stack, with the node memory supplied by the caller
// (GlobalAlloc/GlobalFree in the DLL, the C heap in tests).

#include "nsis_stack.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillarby::skin {

// Every popped text goes through a buffer of this many UTF-16 characters (terminator included).
inline constexpr int kPopBufferChars = 1024;

class NodeMemory {
public:
    virtual ~NodeMemory() = default;
    // Zero-filled block of `bytes`, or null when it cannot be had.
    virtual void* allocate(std::size_t bytes) = 0;
    virtual void release(void* block) = 0;
};

class StringStack {
public:
    StringStack(stack_t** top, int string_size, NodeMemory& memory)
        : top_(top), string_size_(string_size), memory_(memory) {}

    // The top node's text (at most min(string_size, 1024) - 1 characters); the node is
    // unlinked and freed. An empty or missing stack gives the empty string.
    std::u16string pop_string();
    // pop_string read as a C `long` with base 0 (decimal, 0x hexadecimal, leading-0 octal).
    int pop_int();
    // Pushes a node of string_size characters holding `text` (cut to string_size - 1).
    // Returns false, pushing nothing, when the node cannot be allocated.
    bool push_string(std::u16string_view text);

private:
    stack_t** top_;
    int string_size_;
    NodeMemory& memory_;
};

// The integer reading of a popped text: like wcstol(text, nullptr, 0) with a 32-bit long
// (out-of-range values clamp to the 32-bit limits; no digits give 0).
int parse_int_base0(std::u16string_view text);

} // namespace quillarby::skin
