#pragma once
// WebSocket paths → the handler made for each connection.

#include "ws/stream.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

/// Makes the handler of one accepted connection from the upgrade request's target.
using StreamFactory = std::function<std::unique_ptr<StreamHandler>(const Target& target)>;

class WsRegistry {
public:
    /// Adds a stream path (exact match, no parameters); throws std::logic_error if taken.
    void add(std::string path, StreamFactory factory);
    /// The factory for a path, or nullptr.
    const StreamFactory* find(std::string_view path) const;

private:
    std::map<std::string, StreamFactory, std::less<>> streams_;
};

} // namespace quillarby::sidecar
