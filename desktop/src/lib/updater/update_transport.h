#pragma once
// What the updater needs of the platform: an HTTPS GET whose body is handed over as it
// arrives, and a fresh private file for the package that can be started as it was written.

#include "result.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::updater {

/// Takes one reply body. An error from either call stops the transfer, and the fetch fails
/// with that error.
class BodyReceiver {
public:
    virtual ~BodyReceiver() = default;
    /// Called once, before any bytes, with the announced length when the reply has one.
    virtual Result<> on_start(std::optional<std::uint64_t> content_length) = 0;
    virtual Result<> on_bytes(std::string_view bytes) = 0;
};

class UpdateTransport {
public:
    virtual ~UpdateTransport() = default;
    /// GET `url` over https with the server's certificate and host name verified against the
    /// trusted authorities; redirects are followed to https addresses only. Success only for a
    /// 200 reply whose body arrived whole (as long as announced) within `timeout`.
    virtual Result<> fetch(const std::string& url, std::chrono::milliseconds timeout,
                           BodyReceiver& receiver) = 0;
};

/// A package being written to a file that only this user can open. Destroying it removes the
/// file.
class PackageFile {
public:
    virtual ~PackageFile() = default;
    virtual Result<> write(std::string_view bytes) = 0;
    /// Ends writing: the bytes are on disk and the file is no longer open for writing.
    virtual Result<> complete() = 0;
    /// Starts the very file that was written (never a file looked up again by its name).
    virtual Result<> start() = 0;
};

class PackageFiles {
public:
    virtual ~PackageFiles() = default;
    virtual Result<std::unique_ptr<PackageFile>> create() = 0;
};

/// The whole body as text, refused beyond `limit` bytes.
Result<std::string> fetch_text(UpdateTransport& transport, const std::string& url,
                               std::size_t limit, std::chrono::milliseconds timeout);

} // namespace quillarby::desktop::updater
