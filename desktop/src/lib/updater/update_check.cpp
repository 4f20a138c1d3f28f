/*
 * Turns a manifest body into one of three results: an error, an empty optional for no update, or
 * the release to offer. The version decision comes first, so a release that is not wanted is never
 * an error for lacking this platform or having a bad signature. The remaining steps narrow the
 * platform's entry down to an https address and a signature whose trusted comment agrees with the
 * manifest. The package's own bytes are not checked here, but while they are downloaded.
 */
#include "update_check.h"

#include "base64.h"
#include "https_url.h"
#include "update_policy.h"

namespace quillarby::desktop::updater {

std::string trusted_comment_field(std::string_view trusted_comment, std::string_view name) {
    while (!trusted_comment.empty()) {
        const auto end = trusted_comment.find('\t');
        const auto field = trusted_comment.substr(0, end);
        // The colon must follow the name directly, so "file" does not match "filename:x". The size
        // test keeps the index in range. The first match wins, and "file:" gives the same empty
        // text as a missing field.
        if (field.size() > name.size() && field.starts_with(name) && field[name.size()] == ':') {
            return std::string(field.substr(name.size() + 1));
        }
        if (end == std::string_view::npos) {
            break;
        }
        trusted_comment.remove_prefix(end + 1);
    }
    return {};
}

std::string package_file_name(std::string_view url) {
    // The query and fragment go first, because a slash inside them would otherwise be taken for
    // the last one of the path.
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme = url.find("://");
    const auto path = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (path == std::string_view::npos) {
        return {};
    }
    return std::string(url.substr(url.find_last_of('/') + 1));
}

Result<std::optional<OfferedRelease>> offered_release(std::string_view manifest_body,
                                                      const UpdaterSettings& settings) {
    auto manifest = read_update_manifest(manifest_body);
    if (!manifest) {
        return failure(manifest.error());
    }
    if (!accept_beta_update(settings.current_version, manifest->version)) {
        return std::optional<OfferedRelease>();
    }
    const auto entry = manifest->platforms.find(settings.platform_key);
    if (entry == manifest->platforms.end()) {
        return failure("The update has no package for " + settings.platform_key + ".");
    }
    if (!is_https_url(entry->second.url)) {
        return failure("The update package's address is not an https address.");
    }
    const auto signature_file = decode_base64(entry->second.signature);
    if (!signature_file) {
        return failure("The update signature is not base64.");
    }
    auto signature = read_minisign_signature(*signature_file);
    if (!signature) {
        return failure(signature.error());
    }
    // Another key's signature or a forged trusted comment fails the check at once.
    if (auto verifier = MinisignVerifier::begin(settings.public_key, *signature); !verifier) {
        return failure(verifier.error());
    }
    // The signed comment ties the package to this release, so a manifest cannot pair the version
    // it announces with another release's genuine package.
    if (trusted_comment_field(signature->trusted_comment, "version") != manifest->version_text) {
        return failure("The update signature is not for version " + manifest->version_text + ".");
    }
    const auto file_name = package_file_name(entry->second.url);
    // The empty name is refused separately: a comment without a "file" field also yields empty
    // text and would otherwise match an address that ends in a slash.
    if (file_name.empty() ||
        trusted_comment_field(signature->trusted_comment, "file") != file_name) {
        return failure("The update signature is not for the package " + entry->second.url + ".");
    }
    return std::optional<OfferedRelease>(
        OfferedRelease{std::move(manifest->version_text), std::move(manifest->notes),
                       std::move(manifest->pub_date), entry->second.url, std::move(*signature)});
}

} // namespace quillarby::desktop::updater
