/*
 * Translates between the pages' JSON arguments and the updater service. Numbers arrive as doubles
 * and are first turned into a bounded time-out or a whole id, so a bad id is refused before the
 * service is called. Service errors are passed on unchanged, and success becomes JSON null or, for
 * a check, the release's description.
 */
#include "updater_operations.h"

#include <cmath>
#include <exception>

namespace quillarby::desktop::updater {
namespace {

CommandResult null_or_error(const Result<>& result) {
    if (!result) {
        return failure(result.error());
    }
    return nullptr;
}

} // namespace

void from_json(const nlohmann::json& args, CheckArguments& out) {
    read_argument(args, "timeout", out.timeout);
}

void from_json(const nlohmann::json& args, DownloadArguments& out) {
    read_argument(args, "rid", out.rid);
    read_argument(args, "timeout", out.timeout);
    read_argument(args, "onEvent", out.on_event);
}

void from_json(const nlohmann::json& args, ResourceArguments& out) {
    read_argument(args, "rid", out.rid);
}

std::chrono::milliseconds bounded_timeout(std::optional<double> asked,
                                          std::chrono::milliseconds longest) {
    // Absent, non-finite, zero and negative values all fall back to the longest time, as does a
    // value at or above it. This also keeps the conversion below within range.
    if (!asked || !std::isfinite(*asked) || *asked <= 0 ||
        *asked >= static_cast<double>(longest.count())) {
        return longest;
    }
    // Rounding up keeps a small positive value from becoming zero: 0.2 gives 1 ms and 1500.2 gives
    // 1501 ms.
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(*asked)));
}

Result<std::uint64_t> resource_id(double rid) {
    // Up to 2^53 a double holds every whole number exactly; above it neighbouring ids would merge.
    // The range test also comes before the cast, which is undefined for values that do not fit.
    constexpr double kLargestExact = 9007199254740992.0;
    if (!std::isfinite(rid) || rid < 0 || rid > kLargestExact || std::floor(rid) != rid) {
        return failure("A resource id must be a whole number.");
    }
    return static_cast<std::uint64_t>(rid);
}

CommandResult check_for_update(UpdaterService& service, const CheckArguments& args) {
    auto offered = service.check(bounded_timeout(args.timeout, kCheckTimeout));
    if (!offered) {
        return failure(offered.error());
    }
    return release_info_json(*offered);
}

CommandResult download_update(UpdaterService& service, EventEmitter& events,
                              const CommandCaller& caller, const DownloadArguments& args) {
    const auto rid = resource_id(args.rid);
    if (!rid) {
        return failure(rid.error());
    }
    // Captures by reference, which holds because the download runs to its end within this call and
    // keeps no copy of the sink.
    const auto emit = [&](const nlohmann::json& event) {
        // Without an event name the download runs just the same, only unreported.
        if (!args.on_event || args.on_event->empty()) {
            return;
        }
        try {
            events.emit_to(caller.window_label, *args.on_event, event);
        } catch (const std::exception&) {
            // A step the page misses changes only what it shows.
        }
    };
    return null_or_error(
        service.download(*rid, bounded_timeout(args.timeout, kDownloadTimeout), emit));
}

CommandResult install_update(UpdaterService& service, const ResourceArguments& args) {
    const auto rid = resource_id(args.rid);
    if (!rid) {
        return failure(rid.error());
    }
    return null_or_error(service.install(*rid));
}

// Closing an id a second time is an error, because the service forgets it at the first.
CommandResult close_resource(UpdaterService& service, const ResourceArguments& args) {
    const auto rid = resource_id(args.rid);
    if (!rid) {
        return failure(rid.error());
    }
    return null_or_error(service.release(*rid));
}

} // namespace quillarby::desktop::updater
