#pragma once
// At most one running instance per user: the first launch holds a lock in a private per-user
// folder and listens on a Unix socket there; a later launch finds the lock taken, hands its
// command line and working directory over the socket and ends. Only a peer of the same user is
// accepted on either side (the folder is 0700 and both ends check the peer's uid).

#include "hand_off.h"
#include "result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::desktop::linux_host {

using desktop::HandOff;

/// The per-user folder of the channel: "$XDG_RUNTIME_DIR/<identifier>" when the runtime folder
/// is set, else "/tmp/<identifier>-<uid>".
std::filesystem::path instance_channel_folder(const std::string& identifier);

class SingleInstance {
public:
    using Receiver = std::function<void(const HandOff&)>;

    /// This process holds the lock: it is the running instance.
    struct Primary {
        std::unique_ptr<SingleInstance> instance;
    };
    /// Another instance runs and has taken over this launch.
    struct HandedOver {};
    using Claim = std::variant<Primary, HandedOver>;

    /// Takes the instance lock or hands `hand_off` to the instance that holds it; when that
    /// instance ends before it takes the hand-off, the lock is taken after all. Answers an error
    /// text when the folder is unsafe or the running instance does not answer in time.
    static Result<Claim> claim(const std::filesystem::path& folder, const HandOff& hand_off);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// Starts accepting hand-offs on the main loop; `receiver` runs on the main thread.
    void listen(Receiver receiver);

private:
    SingleInstance(int lock_fd, int listen_fd);
    static int on_connection(int fd, unsigned condition, void* self);
    int lock_fd_;
    int listen_fd_;
    unsigned source_id_ = 0;
    Receiver receiver_;
};

} // namespace quillarby::desktop::linux_host
