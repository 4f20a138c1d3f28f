#pragma once
// This platform's real list of pieces for the assembly's tests (one source per platform).

#include "platform_pieces.h"

namespace quillarby::desktop::testing {

PlatformPieces tested_platform_pieces();

} // namespace quillarby::desktop::testing
