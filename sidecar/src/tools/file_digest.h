#pragma once
// SHA-256 of files and byte runs, as lower-case hex.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quillarby::sidecar {

/// A running SHA-256 over bytes given in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    /// The digest as 64 lower-case hex digits; the object is spent afterwards.
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// The digest of a whole file; nothing when it cannot be read.
std::optional<std::string> sha256_of_file(const std::filesystem::path& file);

/// True for 64 hex digits.
bool is_sha256_hex(std::string_view text);

} // namespace quillarby::sidecar
