#pragma once
// Imports through the pages: /sound-library/scan/* (direct scan jobs and their controls, which
// take import-pipeline job ids too), /sound-library/embedding-backfill/* (the audio analysis
// that follows every import), /sound-library/imports (the import-pipeline job list, its retries and
// failure pages), POST /sound-library/databases (a new, empty database) and the scan stream
// /ws/sound-library/scan.

#include "routes/route_context.h"
#include "store/migrations.h"

#include <memory>
#include <span>

namespace quillarby::sidecar {

class SoundLibrary;
class ScanJobs;
class DescriptorAnalysis;

std::span<const Migration> scan_migrations();

/// Adds the routes over `library`; imports may read inside the sound library folders only.
std::shared_ptr<ScanJobs> register_scan_routes(RouteContext& context,
                                               std::shared_ptr<SoundLibrary> library);

/// Every indexing of the library folders is followed by an analysis run ("library-1", ...).
void analyse_after_indexing(SoundLibrary& library,
                            const std::shared_ptr<DescriptorAnalysis>& analysis);

/// Adds the routes over existing jobs (tests).
void register_scan_routes(Router& router, WsRegistry& streams, std::shared_ptr<ScanJobs> jobs,
                          std::shared_ptr<SoundLibrary> library);

} // namespace quillarby::sidecar
