#pragma once
// Where UCS job records are kept, so that a page following a job finds it after the sidecar
// restarts. A job that was under way when the sidecar stopped is kept as cancelled (what it
// saved stays saved).

#include "store/migrations.h"
#include "store/store.h"
#include "ucs/ucs_jobs.h"

#include <span>
#include <vector>

namespace quillarby::sidecar {

std::span<const Migration> ucs_job_migrations();

/// The message of a job that ended because the sidecar stopped.
inline constexpr const char* kUcsJobInterruptedMessage =
    "Stopped when the sidecar closed; saved results kept.";

/// Writes the record (a new one or the latest state of a known one).
void save_ucs_job(Store& store, const UcsJobRecord& job);

/// The kept records, oldest first, at most `limit` (older ones are deleted). Records of jobs that
/// did not finish are answered (and kept) as cancelled.
std::vector<UcsJobRecord> load_ucs_jobs(Store& store, std::size_t limit);

/// The record of its JSON form (UcsJobRecord::to_json); missing fields stay default.
UcsJobRecord ucs_job_from_json(const nlohmann::json& value);

} // namespace quillarby::sidecar
