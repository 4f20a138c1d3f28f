#pragma once
// /sound-library/: the sound databases (one per library folder), search, facets, a sound's
// record and its waveform. Imports are added by the scan routes.

#include "routes/route_context.h"
#include "routes/sound_file_edits.h"

#include <memory>
#include <span>

namespace quillarby::sidecar {

class SoundLibrary;

std::span<const Migration> sound_library_migrations();

/// Makes the library of the configured folders, finishes or undoes the file edits a kill cut
/// short, starts indexing them and adds the routes; answers the library for the route families
/// that work on it.
std::shared_ptr<SoundLibrary> register_sound_library_routes(RouteContext& context);

/// Adds the routes over an existing library (tests).
void register_sound_library_routes(Router& router, std::shared_ptr<SoundLibrary> library,
                                   FileEditSetup file_edits = {});

} // namespace quillarby::sidecar
