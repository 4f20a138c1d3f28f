#pragma once
// PUT and DELETE /sound-library/databases/{id}: renaming a sound database and removing it (its
// index only; the audio files stay where they are).

#include "http/router.h"

#include <memory>

namespace quillarby::sidecar {

class SoundLibrary;

void register_sound_database_routes(Router& router, std::shared_ptr<SoundLibrary> library);

} // namespace quillarby::sidecar
