#pragma once
// The update manifest that the update endpoint serves, a JSON object:
//
//   {
//     "version": "0.1.8-beta.1",            semantic version of the release (required)
//     "notes": "…",                          release notes (optional text)
//     "pub_date": "2026-12-01T10:00:00Z",    publication time, RFC 3339 (optional text)
//     "platforms": {                         one entry per "<os>-<arch>" (required)
//       "windows-x86_64": {
//         "url": "https://…/Quillarby-0.1.8-beta.1-setup.exe",
//         "signature": "<base64 of the package's .minisig file>"
//       }
//     }
//   }
//
// The signature's trusted comment names the release it was made for, as the release is signed:
//   minisign -S -m <package> -t $'timestamp:<seconds>\tfile:<package file name>\tversion:<version>'
// The check (update_check.h) refuses a signature whose comment names another version or file.
//
// Read strictly: at most `kMaxManifestBytes`, one JSON object without a byte-order mark, no
// duplicate keys, the members above with their types; other members are ignored.

#include "result.h"
#include "semver.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace quillarby::desktop::updater {

inline constexpr std::size_t kMaxManifestBytes = 64 * 1024;

struct UpdatePlatformEntry {
    std::string url;
    /// Base64 of the signature file, as published.
    std::string signature;
};

struct UpdateManifest {
    std::string version_text;
    SemVer version;
    std::string notes;
    std::string pub_date;
    std::map<std::string, UpdatePlatformEntry, std::less<>> platforms;
};

Result<UpdateManifest> read_update_manifest(std::string_view body);

} // namespace quillarby::desktop::updater
