#pragma once
// Which releases the updater offers: only "beta.<number>" pre-releases without build metadata
// that are newer than the running version. The running version's own pre-release is not read;
// the beta threshold stands in for it.

#include "semver.h"

#include <cstdint>

namespace quillarby::desktop {

/// The beta number of the built-in version 0.1.7-beta.2.
inline constexpr std::uint32_t kBetaThreshold = 2;

/// The updater's version comparator: true offers `remote` as an update over `current`.
bool accept_beta_update(SemVer current, SemVer remote);

} // namespace quillarby::desktop
