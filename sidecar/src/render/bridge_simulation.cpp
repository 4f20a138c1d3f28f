/*
 * Plays the Bridge with a state name and a list of paths. One table pairs each state with its
 * refusal text; states(), is_state() and refusal() all read it, so a new state is added there
 * alone. place() asks refusal() about the current state and lists the files only when nothing
 * comes back.
 */
#include "render/bridge_simulation.h"

#include <algorithm>
#include <utility>

namespace quillarby::sidecar {

namespace {

// The texts carry the phrases the pages look for when they put a Bridge failure in words.
const std::vector<std::pair<std::string_view, std::string_view>>& refusals() {
    static const std::vector<std::pair<std::string_view, std::string_view>> table = {
        {"ready", ""},
        {"not-running", "Quillarby Bridge is not running. Start it in REAPER and try again."},
        {"watcher-stopped", "The Quillarby Bridge watcher is stopped in REAPER."},
        {"busy", "REAPER Bridge is busy with pending content. Try again in a moment."},
        {"timed-out", "Timed out waiting for REAPER Bridge to answer."},
        {"update-required", "Bridge update required. Update it in the settings, then restart "
                            "REAPER."},
    };
    return table;
}

} // namespace

const std::vector<std::string_view>& BridgeSimulation::states() {
    // Built once, on the first call. The views point at string literals, so they stay valid for
    // the whole run.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const auto& [state, text] : refusals()) {
            list.push_back(state);
        }
        return list;
    }();
    return names;
}

bool BridgeSimulation::is_state(std::string_view state) {
    const auto& names = states();
    return std::find(names.begin(), names.end(), state) != names.end();
}

// An entry with an empty text means no refusal. A name outside the table gets the general text at
// the end, so an unknown state never passes for ready.
std::optional<std::string> BridgeSimulation::refusal(std::string_view state) {
    for (const auto& [name, text] : refusals()) {
        if (name == state) {
            return text.empty() ? std::nullopt : std::optional<std::string>(text);
        }
    }
    return std::string("Quillarby Bridge is not running.");
}

std::string BridgeSimulation::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool BridgeSimulation::set_state(std::string_view state) {
    if (!is_state(state)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    state_ = std::string(state);
    return true;
}

std::optional<std::string>
BridgeSimulation::place(const std::vector<std::filesystem::path>& files) {
    // One lock spans the check and the listing, so set_state() cannot change the state between
    // them. refusal() is static and takes no lock itself.
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(state_)) {
        return refused;
    }
    for (const auto& file : files) {
        placed_.push_back(file.string());
    }
    return std::nullopt;
}

std::vector<std::string> BridgeSimulation::placed() const {
    std::lock_guard lock(mutex_);
    return placed_;
}

} // namespace quillarby::sidecar
