#pragma once
// The sound-learning switch behind /chat/personalization. The stand-in learns nothing: it keeps
// the switch and a profile id, and answers statistics of an empty profile.

#include "store/migrations.h"
#include "store/store.h"

#include <nlohmann/json.hpp>
#include <span>

namespace quillarby::sidecar {

std::span<const Migration> personalization_migrations();

class PersonalizationStore {
public:
    explicit PersonalizationStore(Store& store) : store_(store) {}

    /// {settings: {enabled, paused, profileId}, stats: {…}}.
    nlohmann::json view();
    /// Turns learning on or off; answers the new view.
    nlohmann::json set_enabled(bool enabled);

private:
    Store& store_;
};

} // namespace quillarby::sidecar
