// Prints the built-in sidecar digest of this build.
#include "sidecar/built_in_digest.h"

#include <iostream>

int main() {
    std::cout << quillarby::desktop::sidecar::built_in_sidecar_digest() << "\n";
}
