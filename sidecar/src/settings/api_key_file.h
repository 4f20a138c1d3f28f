#pragma once
// The stand-in's credential store for the AI provider key: one file readable by the user only,
// outside the database, under the sidecar's data folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

class ApiKeyFile {
public:
    /// `folder` is created (owner-only) on the first write; `name` names the service's key.
    ApiKeyFile(std::filesystem::path folder, std::string_view name);

    std::optional<std::string> read() const;
    /// Replaces the key; throws std::runtime_error when it cannot be written.
    void write(std::string_view key) const;
    /// Removes the key; false when a stored key could not be removed.
    bool remove() const;

    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

} // namespace quillarby::sidecar
