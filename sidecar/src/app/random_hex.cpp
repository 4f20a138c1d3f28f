/*
 * Draws one 32-bit number and prints it zero-padded to eight hexadecimal digits, so 255 becomes
 * "000000ff".
 */
#include "app/random_hex.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace quillarby::sidecar {

std::string random_hex8() {
    std::random_device device;
    std::uniform_int_distribution<std::uint32_t> digits;
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", digits(device));
    return text;
}

} // namespace quillarby::sidecar
