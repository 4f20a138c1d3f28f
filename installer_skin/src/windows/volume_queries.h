#pragma once
// The file-system queries of Space and Validate on Windows.

#include "disk_checks.h"

namespace quillarby::skin {

const VolumeQueries& system_volume_queries();

} // namespace quillarby::skin
