/*
 * Lets the updater run without network or disk: a fetch looks its URL up in a map and plays the
 * stored reply into the receiver, and bytes written to a package end up in a shared record. A test
 * fills the replies first, runs the updater, then inspects the fetched URLs and the package
 * records. The helpers at the end build a manifest and settings that agree on platform and key, so
 * the default values describe an available update.
 */
#pragma once
// Fakes and fixtures for the updater's tests: an in-memory transport, package files that record
// what happened to them, and manifests that carry the fixture signatures.

#include "test_base64.h"
#include "update_fixtures.h"
#include "update_transport.h"
#include "updater_settings.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillarby::desktop::updater::testing {

/// A reply of the fake transport: the announced length, the body in pieces, or a failure.
struct FakeReply {
    // Handed to the receiver unchanged and never compared with the pieces, so a test can announce
    // a wrong length or none.
    std::optional<std::uint64_t> announced;
    std::vector<std::string> pieces;
    std::string error;
};

// Cuts the body into pieces and announces its true length: 150 bytes with the default size give
// pieces of 64, 64 and 22. An empty body gives length 0 and no pieces. `piece` must be above zero,
// or the loop would not advance.
inline FakeReply whole_reply(std::string body, std::size_t piece = 64) {
    FakeReply reply{body.size(), {}, {}};
    for (std::size_t at = 0; at < body.size(); at += piece) {
        reply.pieces.push_back(body.substr(at, piece));
    }
    return reply;
}

class FakeTransport final : public UpdateTransport {
public:
    std::map<std::string, FakeReply> replies;
    std::vector<std::string> fetched;
    Result<> fetch(const std::string& url, std::chrono::milliseconds,
                   BodyReceiver& receiver) override {
        // Recorded before the lookup, so attempts that fail are listed too.
        fetched.push_back(url);
        const auto found = replies.find(url);
        if (found == replies.end()) {
            return failure("Couldn't connect to server");
        }
        // A set error wins over length and pieces; the receiver is not called at all.
        if (!found->second.error.empty()) {
            return failure(found->second.error);
        }
        if (auto started = receiver.on_start(found->second.announced); !started) {
            return started;
        }
        for (const auto& piece : found->second.pieces) {
            // A receiver that refuses a piece ends the transfer with its own failure, and later
            // pieces are not delivered.
            if (auto taken = receiver.on_bytes(piece); !taken) {
                return taken;
            }
        }
        return {};
    }
};

/// What happened to one package file.
struct PackageRecord {
    std::string bytes;
    bool completed = false;
    bool started = false;
    bool removed = false;
};

class FakePackageFiles final : public PackageFiles {
public:
    std::vector<std::shared_ptr<PackageRecord>> files;
    Result<std::unique_ptr<PackageFile>> create() override {
        auto record = std::make_shared<PackageRecord>();
        // The list and the file share the record, so a test can still read it after the file
        // object is gone.
        files.push_back(record);
        return std::unique_ptr<PackageFile>(std::make_unique<File>(record));
    }

private:
    class File final : public PackageFile {
    public:
        explicit File(std::shared_ptr<PackageRecord> record) : record_(std::move(record)) {}
        // Set whenever the file object is destroyed, also after `complete` or `start`.
        ~File() override { record_->removed = true; }
        Result<> write(std::string_view bytes) override {
            record_->bytes.append(bytes);
            return {};
        }
        Result<> complete() override {
            record_->completed = true;
            return {};
        }
        Result<> start() override {
            record_->started = true;
            return {};
        }

    private:
        std::shared_ptr<PackageRecord> record_;
    };
};

/// The package the fixtures' signatures name: "file:package.sh", "version:0.1.8-beta.1".
inline const std::string kPackageUrl = "https://downloads.example/0.1.8-beta.1/package.sh";
inline const std::string kEndpoint = "https://updates.example/beta/updates/linux-x86_64.json";

/// A manifest offering `version` for linux-x86_64 with the given signature file.
inline std::string manifest_json(const std::string& version = "0.1.8-beta.1",
                                 std::string_view signature_file = fixtures::package_sh_minisig,
                                 const std::string& url = kPackageUrl) {
    // The arguments vary independently, so a test can offer a version or URL that differs from
    // what the signature names.
    return nlohmann::json{
        {"version", version},
        {"notes", "Fixes"},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", url}, {"signature", encode_base64(signature_file)}}}}}}
        .dump();
}

inline nlohmann::json updater_setting() {
    return {{"endpoints", {kEndpoint}}, {"pubkey", encode_base64(fixtures::update_key_pub)}};
}

// The running version, 0.1.7-beta.2, is older than the 0.1.8-beta.1 that `manifest_json` offers by
// default.
inline UpdaterSettings test_settings() {
    return read_updater_settings(updater_setting(), "linux-x86_64", SemVer{0, 1, 7, "beta.2", ""})
        .value();
}

} // namespace quillarby::desktop::updater::testing
