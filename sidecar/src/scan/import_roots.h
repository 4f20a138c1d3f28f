#pragma once
// Which folders and files an import may read: those inside the sound library folders the
// sidecar was given. Every link in a path is resolved first, so a link leading out counts as
// outside.

#include <filesystem>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

class ImportRoots {
public:
    explicit ImportRoots(const std::vector<std::filesystem::path>& folders);

    enum class Verdict { Allowed, Outside, Missing };
    struct Result {
        Verdict verdict;
        /// The resolved folder or file, when allowed.
        std::filesystem::path resolved;
    };

    Result check(std::string_view path) const;

private:
    std::vector<std::filesystem::path> folders_;
};

} // namespace quillarby::sidecar
