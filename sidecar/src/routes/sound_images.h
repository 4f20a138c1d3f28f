#pragma once
// The artwork routes of /sound-library/: one sound's image, thumbnails in batches, the artwork
// groups of sounds, the sounds sharing one image, and the distinct artworks of a search.

#include "http/router.h"

#include <memory>

namespace quillarby::sidecar {

class SoundLibrary;

void register_sound_image_routes(Router& router, std::shared_ptr<SoundLibrary> library);

} // namespace quillarby::sidecar
