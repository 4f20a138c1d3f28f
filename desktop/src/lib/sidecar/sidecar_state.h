#pragma once
// The supervisor's shared state: four fields, each behind its own mutex; no code path holds two
// of them at once.

#include "sidecar/child_process.h"
#include "sidecar/named_poisonable_mutex.h"
#include "sidecar_service.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace quillarby::desktop::sidecar {

struct SidecarState {
    /// The endpoint the running sidecar announced; cleared when it ends and at shutdown.
    NamedPoisonableMutex<std::optional<SidecarEndpoint>> endpoint{
        "sidecar endpoint mutex poisoned"};
    /// The running sidecar; taken when it ends and at shutdown. The slot is its only owner; the
    /// output pump of that process keeps a weak reference to recognise it.
    NamedPoisonableMutex<std::shared_ptr<ChildProcess>> child{"sidecar child mutex poisoned"};
    /// Automatic restarts counted by the restart rule.
    NamedPoisonableMutex<std::uint32_t> restart_attempts{"sidecar restart mutex poisoned", 0};
    /// Set once when the program stops the sidecar for good; never cleared.
    NamedPoisonableMutex<bool> shutdown{"sidecar shutdown mutex poisoned", false};
};

} // namespace quillarby::desktop::sidecar
