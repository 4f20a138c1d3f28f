/*
 * Turns HTTP requests under /project-library into calls on one shared ProjectLibrary and wraps the
 * results as JSON, or as raw bytes for the waveform. Where a handler checks members of the request
 * itself, it does so before it calls the library, so a refused request changes nothing. The member
 * helpers depend on each other: path_member and name_member make sure the body is an object, and
 * seconds_member counts on that having been done. The bridge is handed on for just two requests,
 * opening a project and loading a selection into a tab.
 */
#include "routes/project_library.h"

#include "http/response.h"
#include "http/validation.h"
#include "projects/project_library.h"
#include "projects/project_preview.h"
#include "projects/project_schema.h"
#include "render/bridge_simulation.h"
#include "sound/peaks.h"

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Sent with each waveform so the page can tell how to read the bytes; it has to change together
// with the layout of the body.
constexpr std::string_view kWaveformFormat = "float32-le-peaks-v2";
constexpr std::int64_t kDefaultWaveformPoints = 1200;
// Upper bound on what a page may ask for; it also keeps the later narrowing to int free of
// overflow.
constexpr std::int64_t kMaxWaveformPoints = 20000;

std::string path_member(const json& body) {
    require_object(body);
    return required_member(body, "path", JsonKind::String).get<std::string>();
}

std::string name_member(const json& body) {
    require_object(body);
    return required_member(body, "name", JsonKind::String).get<std::string>();
}

// Does not check that the body is an object, so call it after path_member or name_member. The
// range of the number is not checked here either.
double seconds_member(const json& body, std::string_view key) {
    return required_member(body, key, JsonKind::Number).get<double>();
}

// Changes one mark per request: a body with both favorite and status, or with neither, is refused,
// so a reply always belongs to a single change.
HttpResponse update_metadata(ProjectLibrary& library, const json& body) {
    const std::string path = path_member(body);
    const json* favorite = optional_member(body, "favorite", JsonKind::Boolean);
    const json* status = optional_member(body, "status", JsonKind::String);
    // The two null tests are equal when both members are given or both are missing. With only
    // favorite the comparison is false == true, and the request goes on.
    if ((favorite == nullptr) == (status == nullptr)) {
        throw ValidationError("Give either favorite or status", {"body"}, "value_error");
    }
    if (favorite != nullptr) {
        return json_response(library.set_favorite(path, favorite->get<bool>()));
    }
    const auto& text = status->get_ref<const std::string&>();
    // The comparison is exact, so "done" in lower case is refused.
    if (text != "Done" && text != "Active") {
        throw ValidationError("Input should be 'Done' or 'Active'", {"body", "status"},
                              "literal_error");
    }
    return json_response(library.set_status(path, text));
}

// A missing folderId and an explicit null mean the same, no folder, and reach the library as
// nullopt.
HttpResponse move_to_folder(ProjectLibrary& library, const json& body) {
    const std::string path = path_member(body);
    const auto folder = body.find("folderId");
    if (folder == body.end() || folder->is_null()) {
        return json_response(library.move_to_folder(path, std::nullopt));
    }
    // An empty string is refused as well, so it can't pass for an id or for no folder.
    if (!folder->is_string() || folder->get_ref<const std::string&>().empty()) {
        throw ValidationError("Input should be a folder id or null", {"body", "folderId"},
                              "string_type");
    }
    return json_response(library.move_to_folder(path, folder->get<std::string>()));
}

// Answers with the packed peak values as the body and puts what is needed to read them into
// headers. Audio that can't be read gives 415 with the reader's own reason.
HttpResponse waveform(ProjectLibrary& library, const json& body) {
    const std::string path = path_member(body);
    std::int64_t points = kDefaultWaveformPoints;
    if (const json* max_points = optional_member(body, "maxPoints", JsonKind::Integer)) {
        points = max_points->get<std::int64_t>();
    }
    // Checked on the 64-bit value before the cast below: 1 and 20000 pass, 0 and 20001 are
    // refused.
    if (points < 1 || points > kMaxWaveformPoints) {
        throw ValidationError("Input should be between 1 and " + std::to_string(kMaxWaveformPoints),
                              {"body", "maxPoints"}, "less_than_equal");
    }
    auto read = read_audio_peaks(library.open_preview_audio(path), static_cast<int>(points));
    // The result holds either a reason as text or the peaks, so the text has to be ruled out
    // before std::get takes the peaks; std::get would throw otherwise.
    if (auto* reason = std::get_if<std::string>(&read)) {
        throw ApiError(http::status::unsupported_media_type, "unsupported_audio", *reason);
    }
    const auto& peaks = std::get<AudioPeaks>(read);
    // The 11 is Beast's way of writing HTTP/1.1.
    HttpResponse response{http::status::ok, 11};
    response.body() = pack_float32_le(peaks.peaks.values);
    response.set(http::field::content_type, "application/octet-stream");
    response.set("X-Waveform-Format", kWaveformFormat);
    // A channel count of 0 is reported as 1, so a page that divides by it never divides by zero.
    response.set("X-Waveform-Channels", std::to_string(std::max(peaks.peaks.channels, 1)));
    // The number of points that were produced, which the page should use instead of the number it
    // asked for.
    response.set("X-Waveform-Points", std::to_string(peaks.peaks.points));
    // Written through json to keep the precision of the double: 2.5 gives 2.5, while
    // std::to_string would cut each value to six decimals.
    response.set("X-Waveform-Duration", json(peaks.duration).dump());
    return response;
}

} // namespace

std::span<const Migration> project_library_route_migrations() {
    return project_library_migrations();
}

// The handlers hold the library and the bridge by shared_ptr, so both live at least as long as the
// routes that use them.
void register_project_library_routes(Router& router, std::shared_ptr<ProjectLibrary> library,
                                     std::shared_ptr<BridgeSimulation> bridge) {
    router.add(http::verb::get, "/project-library/settings",
               [library](const Request&) { return json_response(library->settings()); });
    router.add(http::verb::put, "/project-library/settings", [library](const Request& request) {
        return json_response(library->save_settings(request.json()));
    });
    router.add(http::verb::post, "/project-library/scan", [library](const Request& request) {
        const json body = request.json();
        // The settings in the body are saved before the list is taken, so the count belongs to the
        // new settings. If saving throws, nothing is listed.
        library->save_settings(body);
        const json listed = library->list("", "");
        // listed is const, so operator[] can't add a missing key: the list must contain
        // "projects".
        return json_response({{"scanned", listed["projects"].size()},
                              {"revision", library->watch_status()["revision"]}});
    });
    router.add(http::verb::post, "/project-library/folders", [library](const Request& request) {
        return json_response(library->create_folder(name_member(request.json())));
    });
    router.add(http::verb::patch, "/project-library/folders/{id}",
               [library](const Request& request) {
                   return json_response(
                       library->rename_folder(request.param("id"), name_member(request.json())));
               });
    router.add(http::verb::delete_, "/project-library/folders/{id}",
               [library](const Request& request) {
                   return json_response(library->delete_folder(request.param("id")));
               });
    router.add(http::verb::get, "/project-library/watch-status",
               [library](const Request&) { return json_response(library->watch_status()); });
    router.add(http::verb::get, "/project-library/projects", [library](const Request& request) {
        const std::string sort_by = request.query("sortBy").value_or("");
        // An absent or empty sortBy skips the check and reaches the library as an empty string;
        // other values must be known sorts.
        if (!sort_by.empty() && !ProjectLibrary::is_sort(sort_by)) {
            throw ValidationError(
                "Input should be 'modified_desc', 'modified_asc', 'name_asc' or 'name_desc'",
                {"query", "sortBy"}, "literal_error");
        }
        return json_response(library->list(request.query("q").value_or(""), sort_by));
    });
    router.add(http::verb::get, "/project-library/projects/detail",
               [library](const Request& request) {
                   const auto path = request.query("path");
                   // Only an absent path is refused here; an empty one goes on to the library.
                   if (!path) {
                       throw ValidationError("Field required", {"query", "path"}, "missing");
                   }
                   return json_response(library->detail(*path));
               });
    router.add(
        http::verb::put, "/project-library/projects/metadata",
        [library](const Request& request) { return update_metadata(*library, request.json()); });
    router.add(
        http::verb::put, "/project-library/projects/folder",
        [library](const Request& request) { return move_to_folder(*library, request.json()); });
    router.add(http::verb::post, "/project-library/projects/open",
               [library, bridge](const Request& request) {
                   return json_response(library->open(path_member(request.json()), *bridge));
               });
    router.add(http::verb::post, "/project-library/projects/waveform",
               [library](const Request& request) { return waveform(*library, request.json()); });
    router.add(http::verb::post, "/project-library/projects/preview/export",
               [library](const Request& request) {
                   const json body = request.json();
                   const std::string path = path_member(body);
                   // boundsMode may be left out. When given it is only checked, not passed on,
                   // since time_sel is the one mode accepted.
                   if (const json* mode = optional_member(body, "boundsMode", JsonKind::String);
                       mode != nullptr && *mode != "time_sel") {
                       throw ValidationError("Input should be 'time_sel'", {"body", "boundsMode"},
                                             "literal_error");
                   }
                   return json_response(library->export_preview(path));
               });
    router.add(http::verb::post, "/project-library/projects/selection/load-to-tab",
               [library, bridge](const Request& request) {
                   const json body = request.json();
                   const std::string path = path_member(body);
                   // path_member has already made sure the body is an object. C++ does not fix the
                   // order in which the two seconds are read, so when both are missing either one
                   // may be named in the error.
                   return json_response(
                       library->load_to_tab(path, seconds_member(body, "audioStart"),
                                            seconds_member(body, "audioEnd"), *bridge));
               });
}

} // namespace quillarby::sidecar
