#pragma once
// The stand-in's REAPER Bridge. There is no REAPER here: the Bridge is a state, "not-running"
// unless a test sets another, and the files it is handed are only listed. A spot in the state
// "ready" places its files; every other state refuses with the Bridge's own wording.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

class BridgeSimulation {
public:
    /// The states a test may set.
    static const std::vector<std::string_view>& states();
    static bool is_state(std::string_view state);

    /// The refusal of a state: its text, as REAPER's Bridge words it; nothing for "ready".
    static std::optional<std::string> refusal(std::string_view state);

    std::string state() const;
    /// Sets a state from states(); false (and nothing changes) for any other text.
    bool set_state(std::string_view state);

    /// Hands files to the Bridge: in the state "ready" they are placed (listed) and nothing is
    /// answered; otherwise the refusal's text, and nothing is placed.
    std::optional<std::string> place(const std::vector<std::filesystem::path>& files);
    /// Every file placed so far, oldest first.
    std::vector<std::string> placed() const;

private:
    mutable std::mutex mutex_;
    std::string state_ = "not-running";
    std::vector<std::string> placed_;
};

} // namespace quillarby::sidecar
