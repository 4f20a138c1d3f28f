#include "update_check.h"

#include "base64.h"
#include "https_url.h"
#include "update_policy.h"

namespace quillarby::desktop::updater {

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
    return std::optional<OfferedRelease>(
        OfferedRelease{std::move(manifest->version_text), std::move(manifest->notes),
                       std::move(manifest->pub_date), entry->second.url, std::move(*signature)});
}

} // namespace quillarby::desktop::updater
