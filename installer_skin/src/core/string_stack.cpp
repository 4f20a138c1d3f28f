/*
 * Exchanges texts with the installer through a linked list whose head pointer belongs to the
 * caller. Popping copies the text, moves the head and then releases the node; pushing fills a new
 * node completely before the head points to it. Integers travel as text and are parsed after the
 * pop.
 */
#include "string_stack.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quillarby::skin {

std::u16string StringStack::pop_string() {
    if (top_ == nullptr || *top_ == nullptr) {
        return {};
    }
    stack_t* node = *top_;
    // A string_size of 1024 or more gives at most 1023 characters, leaving room for the
    // terminator.
    const int bound = std::min(string_size_, kPopBufferChars);
    std::u16string text;
    // Copy as lstrcpyn does: at most bound - 1 characters, stopping at the terminator.
    for (int i = 0; i + 1 < bound && node->text[i] != u'\0'; ++i) {
        text.push_back(node->text[i]);
    }
    *top_ = node->next;
    // The text and the next link must both be read before this, as the node is gone afterwards.
    memory_.release(node);
    return text;
}

int StringStack::pop_int() {
    return parse_int_base0(pop_string());
}

bool StringStack::push_string(std::u16string_view text) {
    if (top_ == nullptr || string_size_ <= 0) {
        return false;
    }
    // Two bytes for each character, plus eight for the next pointer of a 64-bit build.
    const std::size_t bytes = static_cast<std::size_t>(string_size_) * 2 + 8;
    auto* node = static_cast<stack_t*>(memory_.allocate(bytes));
    if (node == nullptr) {
        return false;
    }
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(string_size_ - 1));
    std::memcpy(node->text, text.data(), count * sizeof(char16_t));
    node->text[count] = u'\0';
    node->next = *top_;
    *top_ = node;
    return true;
}

int parse_int_base0(std::u16string_view text) {
    // Only ASCII can take part in a number; the first other unit ends the digits.
    std::string narrow;
    for (char16_t unit : text) {
        if (unit == u'\0' || unit > 0x7F) {
            break;
        }
        narrow.push_back(static_cast<char>(unit));
    }
    // strtoll sets errno on failure but does not clear it on success, so an old ERANGE would be
    // taken for this call's.
    errno = 0;
    // The 64-bit result makes 32-bit overflow visible: "4294967295" is read in full and then
    // clamped to INT32_MAX, while "0x10" gives 16 and "010" gives 8.
    const long long value = std::strtoll(narrow.c_str(), nullptr, 0);
    if (errno == ERANGE || value > INT32_MAX) {
        return value < 0 ? INT32_MIN : INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(value);
}

} // namespace quillarby::skin
