/*
 * Keeps stream factories by exact path and wraps event frames. A malformed or repeated path throws
 * at registration, while a lookup that finds nothing returns nullptr.
 */
#include "ws/registry.h"

#include <stdexcept>

namespace quillarby::sidecar {

nlohmann::json stream_event(std::string_view event, nlohmann::json payload) {
    return {{"event", event}, {"payload", std::move(payload)}};
}

void WsRegistry::add(std::string path, StreamFactory factory) {
    if (path.empty() || path.front() != '/') {
        throw std::logic_error("stream path must begin with '/': " + path);
    }
    // emplace copies the path, so the message below can still name it.
    if (!streams_.emplace(path, std::move(factory)).second) {
        throw std::logic_error("stream registered twice: " + path);
    }
}

const StreamFactory* WsRegistry::find(std::string_view path) const {
    const auto it = streams_.find(path);
    return it == streams_.end() ? nullptr : &it->second;
}

} // namespace quillarby::sidecar
