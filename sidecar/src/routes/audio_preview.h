#pragma once
// /audio-preview/: play, stop, configure and status of the one preview player. Only files
// inside the library's folders (sounds, projects) and the sidecar's own renders and takes are
// played.

#include "routes/route_context.h"

#include <memory>

namespace quillarby::sidecar {

class LibraryFolders;
class PreviewPlayer;

/// Makes the player (on the system's audio output, or silent under --test-silent-audio) and
/// adds the routes.
void register_audio_preview_routes(RouteContext& context);

/// Adds the routes over an existing player and folders (tests).
void register_audio_preview_routes(Router& router, std::shared_ptr<PreviewPlayer> player,
                                   std::shared_ptr<const LibraryFolders> folders);

} // namespace quillarby::sidecar
