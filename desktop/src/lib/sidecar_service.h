#pragma once
// What the host core needs of the sidecar supervisor: start it, stop it, tell its endpoint.
// The supervisor implements this; the core's setup, close policy and `get_sidecar_endpoint`
// call it.

#include "result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillarby::desktop {

/// The port and token of the sidecar's local API, as the sidecar last announced them.
struct SidecarEndpoint {
    std::uint16_t port = 0;
    std::string token;
    bool operator==(const SidecarEndpoint&) const = default;
};

class SidecarService {
public:
    virtual ~SidecarService() = default;
    /// The endpoint while the sidecar is ready, else nothing.
    virtual std::optional<SidecarEndpoint> endpoint() const = 0;
    /// Starts the sidecar; answers an error text when it cannot.
    virtual Result<> start() = 0;
    /// Stops the sidecar with its whole process tree and starts no restart afterwards.
    /// Returns when the tree has ended.
    virtual void shutdown() = 0;
};

} // namespace quillarby::desktop
