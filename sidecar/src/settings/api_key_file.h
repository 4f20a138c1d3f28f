#pragma once
// The stand-in's credential store for the AI provider key: one file readable by the user only,
// outside the database, under the sidecar's data folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

/// A key is replaced in two steps, so that it can be committed together with something else:
/// `stage` writes it beside the key file under a version number, `commit_staged` puts it in
/// place. A staged key found later is either committed or discarded by its version.
class ApiKeyFile {
public:
    /// `folder` is created (owner-only) on the first write; `name` names the service's key.
    ApiKeyFile(std::filesystem::path folder, std::string_view name);

    std::optional<std::string> read() const;
    /// Writes `key` durably as the staged key of `version`; throws std::system_error.
    void stage(std::string_view key, std::uint64_t version) const;
    /// Makes the staged key of `version` the key; throws std::system_error.
    void commit_staged(std::uint64_t version) const;
    /// Removes every staged key but the one of `keep`; answers whether `keep` was found.
    bool discard_staged_except(std::optional<std::uint64_t> keep) const;
    /// Removes the key; false when a stored key could not be removed.
    bool remove() const;

    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path staged_path(std::uint64_t version) const;

    std::filesystem::path folder_;
    std::filesystem::path file_;
};

} // namespace quillarby::sidecar
