#pragma once
// The sidecar seam while no supervisor is wired in: no endpoint, start succeeds, shutdown has
// nothing to stop.

#include "sidecar_service.h"

namespace quillarby::desktop::linux_host {

class NullSidecarService final : public SidecarService {
public:
    std::optional<SidecarEndpoint> endpoint() const override { return std::nullopt; }
    Result<> start() override { return {}; }
    void shutdown() override {}
};

} // namespace quillarby::desktop::linux_host
