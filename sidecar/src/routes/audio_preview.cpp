/*
 * Turns JSON requests into commands for one shared preview player and the player's status back
 * into JSON. Small readers check one field each and refuse by exception, so a command reaches the
 * player only once it is fully parsed. Play fills most absent fields with defaults, while
 * configure leaves them unset. The path of a play request must also pass the folder check before
 * its sound is opened. Play and configure can fail inside the player, so their outcome goes
 * through answer; stop and status send the status directly.
 */
#include "routes/audio_preview.h"

#include "http/response.h"
#include "http/validation.h"
#include "preview/preview_player.h"
#include "sound/path_guard.h"

#include <array>
#include <cmath>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// The check in owner_of and its error text both list these names, so a new owner has to be added
// in both places.
constexpr std::array<std::string_view, 3> kOwners = {"sounds", "projects", "chat"};
constexpr double kMaxRate = 16.0;
constexpr double kMaxVolume = 1.5;
constexpr int kMaxChannel = 1023;

// Always throws. Being noreturn, it lets callers go on as if the value were good, and lets the
// cases in answer end without a break.
[[noreturn]] void invalid(std::string_view key, const std::string& why, const char* type) {
    throw ValidationError(why, {"body", key}, type);
}

std::string owner_of(const json& body) {
    const auto& owner = required_member(body, "owner", JsonKind::String).get<std::string>();
    if (std::find(kOwners.begin(), kOwners.end(), owner) == kOwners.end()) {
        invalid("owner", "Input should be 'sounds', 'projects' or 'chat'", "literal_error");
    }
    return owner;
}

// NaN compares false with everything and would slip through the range test in number_in, so
// numbers are checked here first.
double finite(const json& value, std::string_view key) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
        invalid(key, "Input should be a finite number", "finite_number");
    }
    return number;
}

double command_id_of(const json& body) {
    return finite(required_member(body, "commandId", JsonKind::Number), "commandId");
}

// Gives nullopt for an absent field, so each caller chooses between a default and "no change".
// Both bounds are allowed unless low_inclusive is false. The playback rate uses that with 0 to 16:
// 16 passes, 0.01 passes, and 0 is refused with "Input should be above 0.0 to 16.0".
std::optional<double> number_in(const json& body, std::string_view key, double low, double high,
                                bool low_inclusive = true) {
    const json* value = optional_member(body, key, JsonKind::Number);
    if (value == nullptr) {
        return std::nullopt;
    }
    const double number = finite(*value, key);
    if (number > high || number < low || (!low_inclusive && number == low)) {
        invalid(key,
                "Input should be " + std::string(low_inclusive ? "from " : "above ") +
                    json(low).dump() + " to " + json(high).dump(),
                "less_than_equal");
    }
    return number;
}

std::optional<bool> flag(const json& body, std::string_view key) {
    const json* value = optional_member(body, key, JsonKind::Boolean);
    return value == nullptr ? std::nullopt : std::optional<bool>(value->get<bool>());
}

// Keeps "not sent" apart from an empty list: the first gives nullopt, the second a set but empty
// vector.
std::optional<std::vector<int>> channels_of(const json& body) {
    const json* value = optional_member(body, "channels", JsonKind::Array);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::vector<int> channels;
    for (const auto& item : *value) {
        // The range is tested on the 64-bit value before it is narrowed to int, so a huge number
        // cannot wrap into a valid channel. Channels count from 0, so 1023 passes and 1024 does
        // not.
        if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
            item.get<std::int64_t>() > kMaxChannel) {
            invalid("channels", "Input should be a list of channel numbers from 0", "list_type");
        }
        channels.push_back(item.get<int>());
    }
    return channels;
}

json status_json(const PreviewStatus& status) {
    // Stays null when the status carries no command id.
    json command_id = nullptr;
    if (status.command_id) {
        const double id = *status.command_id;
        // Ids are whole numbers from the pages; they go back as they came.
        if (std::floor(id) == id && std::fabs(id) < 9007199254740992.0) {
            // Below 2^53 a whole double converts to an integer exactly, so 7.0 goes out as 7; an
            // id such as 7.5 stays a double.
            command_id = static_cast<std::int64_t>(id);
        } else {
            command_id = id;
        }
    }
    // The one rate of the status is sent under both "rate" and "effectiveRate", and an empty error
    // text becomes null.
    return {
        {"owner", status.owner ? json(*status.owner) : json(nullptr)},
        {"state", status.state},
        {"playing", status.playing},
        {"position", status.position},
        {"duration", status.duration},
        {"rangeStart", status.range_start},
        {"rangeEnd", status.range_end},
        {"rate", status.rate},
        {"effectiveRate", status.rate},
        {"loop", status.loop},
        {"commandId", command_id},
        {"clockSource", status.clock_source},
        {"error", status.error.empty() ? json(nullptr) : json(status.error)},
    };
}

// Maps the player's outcome to HTTP: a status becomes the normal answer, bad channels or a bad
// range become validation errors on the field concerned, and an unreadable file answers 415.
HttpResponse answer(const std::variant<PreviewStatus, PreviewFailure>& outcome) {
    if (const auto* status = std::get_if<PreviewStatus>(&outcome)) {
        return json_response(status_json(*status));
    }
    const auto& failure = std::get<PreviewFailure>(outcome);
    switch (failure.kind) {
    case PreviewFailure::Kind::BadChannels:
        invalid("channels", failure.message, "value_error");
    case PreviewFailure::Kind::BadRange:
        // A range problem is reported on endSeconds, whichever of the range's values caused it.
        invalid("endSeconds", failure.message, "value_error");
    case PreviewFailure::Kind::Unreadable:
        break;
    }
    throw ApiError(http::status::unsupported_media_type, "unsupported_audio", failure.message);
}

} // namespace

// Every handler holds the same player by shared pointer, so it lives as long as the routes do and
// all owners act on one playback.
void register_audio_preview_routes(Router& router, std::shared_ptr<PreviewPlayer> player,
                                   std::shared_ptr<const LibraryFolders> folders) {
    router.add(http::verb::post, "/audio-preview/play", [player, folders](const Request& request) {
        const json body = request.json();
        PreviewPlay play;
        play.owner = owner_of(body);
        const std::string path = required_member(body, "path", JsonKind::String);
        play.command_id = command_id_of(body);
        // An absent start means the beginning, while the range start and the end below stay unset
        // so that the player can tell they were not given.
        play.start = number_in(body, "startSeconds", 0.0, 1e9).value_or(0.0);
        play.range_start = number_in(body, "rangeStartSeconds", 0.0, 1e9);
        play.end = number_in(body, "endSeconds", 0.0, 1e9);
        play.rate = number_in(body, "playbackRate", 0.0, kMaxRate, false).value_or(1.0);
        play.volume = number_in(body, "volumeGain", 0.0, kMaxVolume).value_or(1.0);
        play.loop = flag(body, "loop").value_or(false);
        // A missing list and an empty one are the same to play; configure keeps them apart.
        play.channels = channels_of(body).value_or(std::vector<int>{});
        play.mono = flag(body, "mono").value_or(false);
        // Nothing of the file is read before it is known to be inside the allowed folders, and
        // what is played is the file opened then.
        auto checked = open_checked_audio_file(*folders->everything(), path, "sound library");
        play.file = std::move(checked.file);
        // The handle that passed the folder check is moved into the sound file. Opening the path
        // again here could reach a different file if it was replaced in between.
        return answer(player->play(play, SoundFile::open_opened(std::move(checked.opened))));
    });

    router.add(http::verb::post, "/audio-preview/stop", [player](const Request& request) {
        const json body = request.json();
        const std::string owner = owner_of(body);
        return json_response(status_json(player->stop(owner, command_id_of(body))));
    });

    router.add(http::verb::post, "/audio-preview/configure", [player](const Request& request) {
        const json body = request.json();
        PreviewConfigure change;
        change.owner = owner_of(body);
        change.command_id = command_id_of(body);
        // No defaults here: a field that was not sent must stay unset, or changing the volume
        // alone would also reset the rate to 1 and turn the loop off.
        change.rate = number_in(body, "playbackRate", 0.0, kMaxRate, false);
        change.volume = number_in(body, "volumeGain", 0.0, kMaxVolume);
        change.loop = flag(body, "loop");
        change.channels = channels_of(body);
        change.mono = flag(body, "mono");
        return answer(player->configure(change));
    });

    router.add(http::verb::get, "/audio-preview/status",
               [player](const Request&) { return json_response(status_json(player->status())); });
}

void register_audio_preview_routes(RouteContext& context) {
    // The player is created here, once per registration, with the configuration deciding whether
    // its output is silent.
    register_audio_preview_routes(context.router,
                                  std::make_shared<PreviewPlayer>(system_audio_output_factory(
                                      context.config.test_silent_audio)),
                                  library_folders_of(context));
}

} // namespace quillarby::sidecar
