#pragma once
// No sidecar (a build that carries none): no endpoint, start succeeds, shutdown has nothing to
// stop.

#include "sidecar_service.h"

namespace quillarby::desktop {

class NullSidecarService final : public SidecarService {
public:
    std::optional<SidecarEndpoint> endpoint() const override { return std::nullopt; }
    Result<> start() override { return {}; }
    void shutdown() override {}
};

} // namespace quillarby::desktop
