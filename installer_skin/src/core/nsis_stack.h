#pragma once
// Our own declaration of the installer's string stack, written from the published plug-in
// interface: a singly linked list of nodes, each holding a fixed-size UTF-16 text.
// The portable core spells the text as char16_t; the Windows layer reads it as WCHAR (both 16
// bits).

namespace quillarby::skin {

struct stack_t {
    stack_t* next;
    char16_t text[1]; // really `string_size` characters
};

} // namespace quillarby::skin
