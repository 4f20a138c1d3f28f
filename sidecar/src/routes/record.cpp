/*
 * Serves the recording of one take at a time and the searches that start from it. A single
 * TakeRecorder is shared by the handlers: start, stop and cancel change its state, status reads
 * it, and its refusals become HTTP errors. Preview and similar take a path from the page and pass
 * it through own_take before the file is opened. The similar search is split in two: the request
 * is read and checked first, and the slow analysis and ranking run later as deferred work in the
 * pool of the similar routes.
 */
#include "routes/record.h"

#include "http/response.h"
#include "http/validation.h"
#include "record/take_recorder.h"
#include "similar/sound_descriptors.h"
#include "sound/path_guard.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr double kDefaultMaxSeconds = 10.0;
// In seconds. The error text in read_max_seconds repeats this number, so change both together.
constexpr double kLongestTake = 600.0;
constexpr std::int64_t kDefaultTakeSimilarTop = 100;
constexpr std::int64_t kMaxTakeSimilarTop = 500;

json status_json(const RecordingStatus& status) {
    return {{"active", status.active},        {"duration", status.duration},
            {"level", status.level},          {"maxReached", status.max_reached},
            {"startedAt", status.started_at}, {"peaks", status.peaks}};
}

// A missing body object, a missing maxSeconds and a null one all give the default of 10 seconds.
// Otherwise 600 is accepted, while 0 and 600.5 are refused.
double read_max_seconds(const json& body) {
    if (!body.is_object() || !body.contains("maxSeconds") || body["maxSeconds"].is_null()) {
        return kDefaultMaxSeconds;
    }
    const json& value = body["maxSeconds"];
    // is_number comes first because get<double> throws a json type error on other kinds, which
    // would hide the validation message.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() <= 0 ||
        value.get<double>() > kLongestTake) {
        throw ValidationError("Input should be a number above 0 and at most 600",
                              {"body", "maxSeconds"}, "value_error");
    }
    return value.get<double>();
}

/// The take a page names, refused (403) unless this sidecar recorded it: nothing else is read.
fs::path own_take(const TakeRecorder& recorder, const std::string& path) {
    if (path.empty() || !recorder.is_take(fs::path(path))) {
        throw ApiError(http::status::forbidden, "forbidden", "Only recorded takes can be read.");
    }
    return fs::path(path);
}

// Gives nullopt when no databases are named, which the search takes as the whole library, and
// otherwise the list of ids. An empty array comes back as an empty list, not as nullopt; the
// caller refuses it.
std::optional<std::vector<std::int64_t>> read_database_ids(const json& body) {
    // The list wins over the single id. A null list counts as not given, so databaseIds null with
    // databaseId 3 gives the list {3}.
    if (body.contains("databaseIds") && !body["databaseIds"].is_null()) {
        const json& ids = body["databaseIds"];
        if (!ids.is_array()) {
            throw ValidationError("Input should be a valid list", {"body", "databaseIds"},
                                  "list_type");
        }
        std::vector<std::int64_t> values;
        for (const auto& id : ids) {
            if (!id.is_number_integer()) {
                throw ValidationError("Input should be a valid integer", {"body", "databaseIds"},
                                      "int_type");
            }
            values.push_back(id.get<std::int64_t>());
        }
        return values;
    }
    if (body.contains("databaseId") && body["databaseId"].is_number_integer()) {
        return std::vector<std::int64_t>{body["databaseId"].get<std::int64_t>()};
    }
    return std::nullopt;
}

// The body must be an object. contains is asked first because operator[] on a const json must not
// be used with a key that is not there.
std::int64_t read_top(const json& body) {
    if (!body.contains("top") || body["top"].is_null()) {
        return kDefaultTakeSimilarTop;
    }
    if (!body["top"].is_number_integer() || body["top"].get<std::int64_t>() < 1 ||
        body["top"].get<std::int64_t>() > kMaxTakeSimilarTop) {
        throw ValidationError("Input should be between 1 and " + std::to_string(kMaxTakeSimilarTop),
                              {"body", "top"}, "less_than_equal");
    }
    return body["top"].get<std::int64_t>();
}

} // namespace

// Needs the search made by register_similar_routes, so those routes have to be registered first.
void register_record_routes(RouteContext& context, std::shared_ptr<SimilarSearch> similar) {
    const fs::path fixture = context.config.test_record_input;
    // The fixture path is captured by copy, so the factory does not depend on the context after
    // registration. An empty path selects the default input, any other the file.
    TakeRecorder::InputFactory open_input = [fixture]() {
        return fixture.empty() ? open_default_input() : open_file_input(fixture);
    };
    // One recorder for all the handlers below: a take started by one request is the one that
    // status, stop and cancel act on.
    auto recorder = std::make_shared<TakeRecorder>(takes_folder(context.config), open_input);
    Router& router = context.router;

    router.add(http::verb::post, "/sound-library/record/start", [recorder](const Request& request) {
        const json body = request.json();
        const double max_seconds = read_max_seconds(body);
        // A returned value means the start was refused; an empty result means the take is running.
        if (const auto refused = recorder->start(max_seconds)) {
            switch (refused->refusal) {
            case TakeRecorder::StartRefusal::Busy:
                throw ApiError(http::status::conflict, "recording_active", refused->message);
            case TakeRecorder::StartRefusal::InputFailed:
                throw ApiError(http::status::service_unavailable, "input_unavailable",
                               refused->message);
            // Leaves the switch for the general 500 below; the other two refusals throw their own
            // status.
            case TakeRecorder::StartRefusal::WriteFailed:
                break;
            }
            throw ApiError(http::status::internal_server_error, "recording_failed",
                           refused->message);
        }
        return json_response(status_json(recorder->status()));
    });
    router.add(http::verb::get, "/sound-library/record/status", [recorder](const Request&) {
        return json_response(status_json(recorder->status()));
    });
    router.add(http::verb::post, "/sound-library/record/stop", [recorder](const Request&) {
        const auto take = recorder->stop();
        // Stopping with no take under way is a conflict (409), not an empty recording.
        if (!take) {
            throw ApiError(http::status::conflict, "not_recording", "No take is being recorded.");
        }
        return json_response({{"recording",
                               {{"path", take->path.string()},
                                {"peaks", take->peaks},
                                {"duration", take->duration}}}});
    });
    router.add(http::verb::post, "/sound-library/record/cancel", [recorder](const Request&) {
        if (!recorder->cancel()) {
            throw ApiError(http::status::conflict, "not_recording", "No take is being recorded.");
        }
        return json_response(json::object());
    });
    router.add(
        http::verb::get, "/sound-library/record/preview", [recorder](const Request& request) {
            const fs::path take = own_take(*recorder, request.query("path").value_or(""));
            // The recorder may still know a take whose file has since been removed, hence the 404.
            // Binary mode keeps Windows from changing bytes that look like line ends.
            std::ifstream in(take, std::ios::binary);
            if (!in) {
                throw ApiError(http::status::not_found, "not_found", "The take's file is missing.");
            }
            HttpResponse response{http::status::ok, 11};
            response.body().assign(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
            response.set(http::field::content_type, "audio/wav");
            return response;
        });
    // similar_work_pool gives the pool only while it is still alive, so this has to be called
    // during start-up.
    router.add_deferred(
        http::verb::post, "/sound-library/record/similar", similar_work_pool(*similar),
        [recorder, similar](const Request& request) -> Work {
            const json body = request.json();
            // Also makes sure that the body is an object, which read_top and read_database_ids
            // rely on.
            if (!body.is_object() || !body.contains("path") || !body["path"].is_string()) {
                throw ValidationError("Field required", {"body", "path"}, "missing");
            }
            const std::int64_t top = read_top(body);
            const auto database_ids = read_database_ids(body);
            // Checked before the empty scope, so a path that is not a take gives 403 even when no
            // database is selected.
            const fs::path take = own_take(*recorder, body["path"].get<std::string>());
            if (database_ids && database_ids->empty()) {
                throw ApiError(http::status::unprocessable_entity, "EMPTY_SEARCH_SCOPE",
                               "Select at least one database.");
            }
            // The work copies everything it needs, since it runs after this handler has returned
            // and the request may be gone.
            return [similar, take, top, database_ids] {
                auto described = describe_sound(take);
                const auto* query = std::get_if<SoundDescriptors>(&described);
                if (query == nullptr) {
                    throw ApiError(http::status::unprocessable_entity, "SIMILAR_SEARCH_FAILED",
                                   "The take could not be analysed.");
                }
                // The last argument is the asset id to leave out of the results. A take is not a
                // library sound, so 0 is passed, and the reply gives it the same id.
                json records = similar_records(*similar, *query, database_ids, top, 0);
                // Counted before the records are moved into the reply: the braces are evaluated
                // from left to right, so a size taken after the move would be 0.
                const auto total = static_cast<std::int64_t>(records.size());
                return json_response(
                    {{"query",
                      {{"id", 0}, {"path", take.string()}, {"name", take.filename().string()}}},
                     {"records", std::move(records)},
                     {"total", total}});
            };
        });
}

} // namespace quillarby::sidecar
