/*
 * Writes a small set of sound files and builds the store, the library, the routes and the
 * dispatcher on top of them. Construction ends only when the library has been indexed, so the
 * first request already sees the full index. Requests go to the dispatcher in memory, without a
 * socket: get_json() builds on get(), which builds on call(). The file writer also works without
 * the class, and encode() prepares values for the query part of a target.
 */
#pragma once
// A small indexed sound library behind the real router and dispatcher, for route tests.

#include "http/dispatcher.h"
#include "http/router.h"
#include "routes/all_routes.h"
#include "routes/sound_library.h"
#include "scan/scan_jobs.h"
#include "scan/scan_routes.h"
#include "sound/sound_library.h"
#include "sound/sound_schema.h"
#include "sound_fixtures.h"
#include "store/store.h"
#include "temp_dir.h"

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace quillarby::sidecar::testing {

// Given to the dispatcher and sent by call(), so the two must stay the same constant.
inline constexpr const char* kLibraryToken = "library-token";

/// Files of the small library: name → (channels, seconds). "Ambience Forest.wav" mentions a
/// door only in its description.
inline void write_small_library(const std::filesystem::path& root) {
    // Alternates between +level and -level from frame to frame, the same in every channel, so the
    // peak of a file equals its level.
    const auto tone = [](double level) {
        return [level](long frame, int) { return (frame % 2 == 0 ? level : -level); };
    };
    // The numbers are channels, frames per second and frames: 8000 frames at 8000 per second last
    // 1 second.
    write_sound(root / "Door Wood Slam.wav",
                {1, 8000, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone(0.5)});
    write_sound(root / "Door Metal Creak.wav",
                {2, 8000, 16000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, tone(0.25)});
    // 4000 frames at 8000 per second last half a second.
    write_sound(root / "Wooden Box Drop.wav",
                {1, 8000, 4000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone(0.75)});
    write_sound(root / "Subfolder" / "Footsteps Gravel.wav",
                {2, 8000, 24000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, tone(0.1)});
    write_sound(root / "Rain Heavy.flac",
                {1, 8000, 12000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone(0.3)});
    SoundSpec ambience{1, 8000, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone(0.05)};
    // libsndfile accepts the broadcast chunk only before audio data is written, so this has to run
    // on the freshly opened handle.
    ambience.tag = [](SNDFILE* handle) {
        SF_BROADCAST_INFO info{};
        std::strncpy(info.description, "birds, a door far away", sizeof(info.description));
        sf_command(handle, SFC_SET_BROADCAST_INFO, &info, sizeof(info));
    };
    write_sound(root / "Ambience Forest.wav", ambience);
    // Has the extension of a sound but no audio in it, so the indexer reports it as skipped; the
    // two files below are passed over without a report.
    write_text_file(root / "broken.wav", "not a sound");
    write_text_file(root / "readme.txt", "not indexed");
    write_text_file(root / ".hidden.wav", "hidden files are not part of a library");
}

class SoundLibraryFixture {
public:
    /// `file_edits`: how the file edit routes run (pool, locks, a hook at each step).
    explicit SoundLibraryFixture(FileEditSetup file_edits = {}) {
        // The files come first because a library leaves out folders that do not exist.
        write_small_library(root());
        // Every table of the sidecar, so that routes reading other families' tables work too.
        store_ = std::make_unique<Store>(dir_.path() / "sidecar.sqlite3", all_migrations());
        std::vector<std::string> notices;
        library_ = std::make_shared<SoundLibrary>(*store_, std::vector{root()}, notices);
        library_->start_indexing();
        // Indexing runs on its own after the start, so without this wait a test could query a
        // half-filled index.
        library_->wait_until_indexed();
        register_sound_library_routes(router_, library_, std::move(file_edits));
        scans_ = std::make_shared<ScanJobs>(*store_, library_, ScanJobs::Options{});
        register_scan_routes(router_, streams_, scans_, library_);
    }

    std::filesystem::path root() const { return dir_.path() / "library"; }
    // The index holds real paths, so paths in responses have to be compared with this resolved
    // form.
    std::string root_text() const { return std::filesystem::canonical(root()).string(); }
    SoundLibrary& library() { return *library_; }
    Store& store() { return *store_; }
    /// More routes may be added before the first request.
    Router& router() { return router_; }
    /// The fixture's dispatcher, for tests that serve it over a real socket.
    const Dispatcher& dispatcher() const { return dispatcher_; }
    WsRegistry& streams() { return streams_; }

    HttpResponse call(http::verb method, const std::string& target,
                      const std::string& body = {}) const {
        HttpRequest request{method, target, 11};
        request.set(http::field::authorization, std::string("Bearer ") + kLibraryToken);
        if (!body.empty()) {
            request.set(http::field::content_type, "application/json");
            request.body() = body;
        }
        // Sets the content length from the body, so it has to follow the assignment of the body.
        request.prepare_payload();
        return dispatcher_.handle(request);
    }

    HttpResponse get(const std::string& target) const { return call(http::verb::get, target); }

    nlohmann::json get_json(const std::string& target) const {
        // Throws if the body is not JSON; the status is left for the caller to check through
        // get().
        return nlohmann::json::parse(get(target).body());
    }

private:
    TempDir dir_;
    // Declared before the library, the router and the scan jobs, so it is destroyed after all of
    // them.
    std::unique_ptr<Store> store_;
    std::shared_ptr<SoundLibrary> library_;
    Router router_;
    WsRegistry streams_;
    std::shared_ptr<ScanJobs> scans_;
    // Initialised while router_ is still empty, since the routes are added in the constructor
    // body. It therefore depends on router_ being declared earlier and being consulted again at
    // request time.
    Dispatcher dispatcher_{kLibraryToken, router_};
};

/// Percent-encodes a query value.
inline std::string encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would be an invalid argument for isalnum and a wrong index
    // into kHex.
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a space, 0x20, becomes "%20". Text in UTF-8
            // is encoded byte by byte.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace quillarby::sidecar::testing
