/*
 * Reads the manifest in one pass: size, strict JSON parse, top-level members, then the platform
 * entries. The first problem ends the reading with an error that names the member, so a caller
 * never sees a half-filled manifest. The two text helpers separate a missing member from one of
 * the wrong type, and only the required one treats absence as an error.
 */
#include "update_manifest.h"

#include "strict_json.h"

namespace quillarby::desktop::updater {
namespace {

// The text member `key`: nothing when absent; an error when it is not text.
Result<std::optional<std::string>> text_member(const nlohmann::json& object, std::string_view key,
                                               std::string_view where) {
    // A JSON null is present but not text, so it is an error and not the same as an absent member.
    const auto found = object.find(key);
    if (found == object.end()) {
        return std::optional<std::string>();
    }
    if (!found->is_string()) {
        return failure("The update manifest's " + std::string(where) + "\"" + std::string(key) +
                       "\" is not text.");
    }
    return std::optional<std::string>(found->get<std::string>());
}

Result<std::string> required_text(const nlohmann::json& object, std::string_view key,
                                  std::string_view where) {
    auto text = text_member(object, key, where);
    if (!text) {
        return failure(text.error());
    }
    if (!*text) {
        return failure("The update manifest has no " + std::string(where) + "\"" +
                       std::string(key) + "\".");
    }
    // The first dereference opens the result and the second the optional, both checked above.
    return std::move(**text);
}

} // namespace

Result<UpdateManifest> read_update_manifest(std::string_view body) {
    // Tested before parsing, so the parser never works on more than 65536 bytes; a body of exactly
    // that size is still accepted.
    if (body.size() > kMaxManifestBytes) {
        return failure("The update manifest is larger than " + std::to_string(kMaxManifestBytes) +
                       " bytes.");
    }
    const auto document = parse_json_without_duplicate_keys(body);
    if (!document || !document->is_object()) {
        return failure("The update manifest is not one JSON object.");
    }
    UpdateManifest manifest;
    auto version = required_text(*document, "version", "");
    if (!version) {
        return failure(version.error());
    }
    const auto parsed = parse_semver(*version);
    if (!parsed) {
        return failure("The update manifest's version \"" + *version +
                       "\" is not a semantic version.");
    }
    // The text is kept beside the parsed version because the signature's comment is compared with
    // it character by character, while the parsed form serves the comparison with the running
    // version.
    manifest.version_text = std::move(*version);
    manifest.version = *parsed;
    // Each pair joins a key to the manifest field it fills; an absent optional member leaves empty
    // text there.
    for (auto [key, out] :
         {std::pair{"notes", &manifest.notes}, {"pub_date", &manifest.pub_date}}) {
        auto text = text_member(*document, key, "");
        if (!text) {
            return failure(text.error());
        }
        *out = text->value_or("");
    }
    const auto platforms = document->find("platforms");
    if (platforms == document->end() || !platforms->is_object()) {
        return failure("The update manifest has no \"platforms\" object.");
    }
    // Entries for other platforms are checked as well, so one malformed entry refuses the whole
    // manifest. An empty object passes, and the lookup of this platform fails later.
    for (const auto& [name, entry] : platforms->items()) {
        // The trailing space joins it to the quoted key in the message, as in: platform
        // "windows-x86_64" "url".
        const std::string where = "platform \"" + name + "\" ";
        if (!entry.is_object()) {
            return failure("The update manifest's " + where + "is not an object.");
        }
        auto url = required_text(entry, "url", where);
        if (!url) {
            return failure(url.error());
        }
        auto signature = required_text(entry, "signature", where);
        if (!signature) {
            return failure(signature.error());
        }
        manifest.platforms.emplace(name,
                                   UpdatePlatformEntry{std::move(*url), std::move(*signature)});
    }
    return manifest;
}

} // namespace quillarby::desktop::updater
