/*
 * Decides whether this process becomes the running instance or passes its launch on, then serves
 * later launches. claim checks the folder, then loops: an flock on the lock file decides the role,
 * the winner binds the socket and a loser connects to it and sends one line. The two descriptors
 * travel from listen_on_channel into the SingleInstance, which keeps them open for its lifetime,
 * so the lock lasts as long as the object. Hand-offs are answered after listen has attached the
 * socket to the GLib main loop; each connection carries one request line and one "ok" line.
 */
#include "single_instance.h"

#include "hand_off.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quillarby::desktop::linux_host {
namespace {

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.sock";
// Checked before each read, so a line can pass it by up to one chunk: with 65536 bytes held, one
// more read of 4096 may still bring the line feed.
constexpr std::size_t kMaxMessageBytes = 64 * 1024;
// Looked at between attempts in claim, so an attempt already under way may end somewhat later.
constexpr auto kAnswerWait = std::chrono::seconds(10);

// Reads errno first, because building the strings below may change it.
std::string system_error(const std::string& what) {
    const int code = errno;
    return what + ": " + std::strerror(code) + " (os error " + std::to_string(code) + ")";
}

// Sole owner of a descriptor, closed on every way out of a scope; -1 stands for none. Copying is
// deleted because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor closes nothing and the caller must close the descriptor.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The folder must be ours alone: a real directory (not a link), owned by this user, with no
// access for anyone else. Created 0700 when missing.
Result<> secure_folder(const std::filesystem::path& folder) {
    // An existing folder is no error here, since the checks below apply to it as well as to a new
    // one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failure(system_error("Unable to create " + folder.string()));
    }
    struct stat info {};
    // lstat describes a link itself and not its target, so a link fails the S_ISDIR test below.
    if (::lstat(folder.c_str(), &info) != 0) {
        return failure(system_error("Unable to inspect " + folder.string()));
    }
    // 077 covers the group and other bits: mode 0750 leaves 050 and is refused, 0700 leaves 0 and
    // passes.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        return failure("The instance folder " + folder.string() +
                       " is not a private folder of this user; refusing to use it");
    }
    return {};
}

// Asks the kernel for the peer's uid, so nothing the peer sends takes part; a failed query counts
// as another user.
bool peer_is_this_user(int fd) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The terminating zero must fit too: with Linux's 108-byte sun_path the longest path is 107
    // bytes. A longer one is refused, not cut to a different path.
    if (text.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

void set_timeouts(int fd) {
    // Two seconds for each single send or receive, not for the whole exchange.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, a peer that has closed its end would raise SIGPIPE and end this
        // process by default; with it the call just fails.
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // send may take part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads up to the first line feed (not included); nothing on error, timeout or an oversized line.
std::optional<std::string> read_line(int fd) {
    std::string line;
    char chunk[4096];
    while (line.size() <= kMaxMessageBytes) {
        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        line.append(chunk, static_cast<std::size_t>(got));
        if (const auto end = line.find('\n'); end != std::string::npos) {
            // Whatever follows the line feed in the chunk is dropped, as each side sends a single
            // line.
            line.resize(end);
            return line;
        }
    }
    return std::nullopt;
}

// One attempt to hand over; false when the running instance is not listening (yet).
Result<bool> try_hand_over(const sockaddr_un& address, const HandOff& hand_off) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        return failure(system_error("Unable to open a socket"));
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // A missing socket file or one without a listener ends here; false makes claim try the
        // lock again.
        return false;
    }
    if (!peer_is_this_user(fd.get())) {
        return failure("The running instance belongs to another user");
    }
    set_timeouts(fd.get());
    if (!write_all(fd.get(), hand_off_line(hand_off))) {
        return false;
    }
    const auto answer = read_line(fd.get());
    return answer && *answer == "ok";
}

// The descriptors of the running instance: the held lock and the listening socket.
struct PrimaryFds {
    int lock;
    int listener;
};

// Starts listening on the channel for the holder of `lock`, which this takes over.
Result<PrimaryFds> listen_on_channel(Fd& lock, const sockaddr_un& address) {
    ::unlink(address.sun_path);
    // Non-blocking, so accepting a connection that has already gone cannot stall the main loop.
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0) {
        return failure(system_error("Unable to open a socket"));
    }
    // bind creates the socket file under the umask: 0777 without 0177 leaves 0600. The umask
    // belongs to the whole process, so it is put back at once.
    const mode_t previous = ::umask(0177);
    const int bound =
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::umask(previous);
    if (bound != 0 || ::listen(listener.get(), 8) != 0) {
        return failure(system_error("Unable to listen on " + std::string(address.sun_path)));
    }
    // Ownership moves only after all steps succeeded; on an earlier return the listener closes
    // here and the lock stays with the caller's Fd.
    return PrimaryFds{lock.release(), listener.release()};
}

} // namespace

std::filesystem::path instance_channel_folder(const std::string& identifier) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty or relative value is passed over; identifier "app" with uid 1000 then gives
    // /tmp/app-1000.
    if (runtime != nullptr && runtime[0] == '/') {
        return std::filesystem::path(runtime) / identifier;
    }
    return std::filesystem::path("/tmp") / (identifier + "-" + std::to_string(::getuid()));
}

Result<SingleInstance::Claim> SingleInstance::claim(const std::filesystem::path& folder,
                                                    const HandOff& hand_off) {
    if (auto secured = secure_folder(folder); !secured) {
        return failure(secured.error());
    }
    const auto lock_path = folder / kLockName;
    // The lock belongs to the open file, not to the file's existence, so a leftover file does no
    // harm. O_CLOEXEC keeps programs started later from inheriting the descriptor and holding the
    // lock on.
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
        return failure(system_error("Unable to open " + lock_path.string()));
    }
    const auto address = socket_address(folder / kSocketName);
    if (!address) {
        return failure("The instance socket path is too long: " + (folder / kSocketName).string());
    }
    // The running instance may be between taking the lock and listening, or may end while this
    // launch waits for its answer: until the deadline, take the lock once it is free, else hand
    // over.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    for (;;) {
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            // Holding the lock means that a socket file found here was left by an ended instance,
            // so it can be deleted and bound anew.
            auto listening = listen_on_channel(lock, *address);
            if (!listening) {
                return failure(listening.error());
            }
            return Primary{std::unique_ptr<SingleInstance>(
                new SingleInstance(listening->lock, listening->listener))};
        }
        // EWOULDBLOCK means that another open file holds the lock; other errors would not pass by
        // waiting.
        if (errno != EWOULDBLOCK) {
            return failure(system_error("Unable to lock " + lock_path.string()));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        auto handed_over = try_hand_over(*address, hand_off);
        if (!handed_over) {
            return failure(handed_over.error());
        }
        if (*handed_over) {
            return HandedOver{};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return failure("The running instance did not take over this launch");
}

SingleInstance::SingleInstance(int lock_fd, int listen_fd)
    : lock_fd_(lock_fd), listen_fd_(listen_fd) {}

SingleInstance::~SingleInstance() {
    // The source carries a raw pointer to this object and watches listen_fd_, so it goes before
    // either is gone.
    if (source_id_ != 0) {
        g_source_remove(source_id_);
    }
    ::close(listen_fd_);
    ::close(lock_fd_);
}

void SingleInstance::listen(Receiver receiver) {
    receiver_ = std::move(receiver);
    // Connections made between claim and this call wait in the socket's backlog.
    source_id_ =
        g_unix_fd_add(listen_fd_, G_IO_IN,
                      reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::on_connection), this);
}

// Each path keeps the source alive, so a failed or refused connection does not end listening for
// later ones.
int SingleInstance::on_connection(int, unsigned, void* data) {
    auto* self = static_cast<SingleInstance*>(data);
    Fd peer(::accept4(self->listen_fd_, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0) {
        return G_SOURCE_CONTINUE;
    }
    if (!peer_is_this_user(peer.get())) {
        return G_SOURCE_CONTINUE;
    }
    set_timeouts(peer.get());
    const auto line = read_line(peer.get());
    if (!line) {
        return G_SOURCE_CONTINUE;
    }
    const auto hand_off = parse_hand_off(*line);
    if (!hand_off) {
        return G_SOURCE_CONTINUE;
    }
    (void)write_all(peer.get(), "ok\n");
    // The answer is sent before this call, so the other launch does not wait for the receiver's
    // work.
    if (self->receiver_) {
        self->receiver_(*hand_off);
    }
    return G_SOURCE_CONTINUE;
}

} // namespace quillarby::desktop::linux_host
