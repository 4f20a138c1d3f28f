/*
 * Streams the package from the transport into one receiver that counts the bytes, appends them to
 * the file, feeds them to the signature check and reports progress. The verifier is begun first,
 * so a signature that `begin` refuses costs neither a file nor a download. After the fetch come
 * the length check, the signature verdict and the closing of the file, and only then the Finished
 * event. An early return destroys the `PackageFile`, which removes it from disk.
 */
#include "package_download.h"

namespace quillarby::desktop::updater {
namespace {

nlohmann::json progress_event(std::uint64_t bytes) {
    return {{"event", "Progress"}, {"data", {{"chunkLength", bytes}}}};
}

// Writes the body to the file and into the signature check, within the announced length.
class VerifyingWriter final : public BodyReceiver {
public:
    VerifyingWriter(PackageFile& file, MinisignVerifier& verifier, const DownloadEventSink& emit)
        : file_(file), verifier_(verifier), emit_(emit) {}

    // A length over the limit is refused before the Started event. A reply without a length passes
    // here and is bounded by the running count in `on_bytes`.
    Result<> on_start(std::optional<std::uint64_t> content_length) override {
        if (content_length && *content_length > kMaxPackageBytes) {
            return failure("The update package is larger than the updater accepts.");
        }
        announced_ = content_length;
        nlohmann::json data = nlohmann::json::object();
        if (content_length) {
            data["contentLength"] = *content_length;
        }
        emit_({{"event", "Started"}, {"data", data}});
        return {};
    }

    Result<> on_bytes(std::string_view bytes) override {
        // Counted before writing, so a chunk that crosses a limit is refused whole: with 100 bytes
        // announced and 90 received, a chunk of 20 makes 110 and none of it reaches the file.
        received_ += bytes.size();
        if (announced_ && received_ > *announced_) {
            return failure("The update package is longer than announced.");
        }
        // Matters when no length was announced; `on_start` already held an announced one to this
        // limit.
        if (received_ > kMaxPackageBytes) {
            return failure("The update package is larger than the updater accepts.");
        }
        if (auto written = file_.write(bytes); !written) {
            return written;
        }
        if (auto hashed = verifier_.update(bytes); !hashed) {
            return hashed;
        }
        // With chunks of 100000 bytes the third brings this to 300000, past the step of 262144, so
        // one event reports 300000 and the count restarts at zero.
        unreported_ += bytes.size();
        if (unreported_ >= kProgressStep) {
            report_progress();
        }
        return {};
    }

    // Must run after the transfer has ended: it catches a body shorter than announced and reports
    // the bytes still below a full step.
    Result<> finish() {
        if (announced_ && received_ != *announced_) {
            return failure("The update package was cut short.");
        }
        report_progress();
        return {};
    }

private:
    void report_progress() {
        if (unreported_ > 0) {
            emit_(progress_event(unreported_));
            unreported_ = 0;
        }
    }

    PackageFile& file_;
    MinisignVerifier& verifier_;
    const DownloadEventSink& emit_;
    std::optional<std::uint64_t> announced_;
    std::uint64_t received_ = 0;
    std::uint64_t unreported_ = 0;
};

} // namespace

Result<std::unique_ptr<PackageFile>>
download_verified_package(UpdateTransport& transport, PackageFiles& files,
                          const OfferedRelease& release, const MinisignPublicKey& key,
                          std::chrono::milliseconds timeout, const DownloadEventSink& on_event) {
    auto verifier = MinisignVerifier::begin(key, release.signature);
    if (!verifier) {
        return failure(verifier.error());
    }
    auto file = files.create();
    if (!file) {
        return failure("Unable to create the update package file: " + file.error());
    }
    VerifyingWriter writer(**file, *verifier, on_event);
    if (auto fetched = transport.fetch(release.url, timeout, writer); !fetched) {
        return failure(fetched.error());
    }
    if (auto whole = writer.finish(); !whole) {
        return failure(whole.error());
    }
    if (auto verdict = verifier->finish(); !verdict) {
        return failure(verdict.error());
    }
    if (auto completed = (*file)->complete(); !completed) {
        return failure("Unable to write the update package: " + completed.error());
    }
    on_event({{"event", "Finished"}});
    return std::move(*file);
}

} // namespace quillarby::desktop::updater
