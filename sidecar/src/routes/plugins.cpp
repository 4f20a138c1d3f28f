/*
 * Puts the plug-in catalogue, pictures, captures and imports on the router, with one shared
 * PluginLibraryService behind nearly all handlers. The RouteContext overload at the end builds
 * that service from the configuration, registers a stop step and then hands over to the Router
 * overload, which adds the routes group by group. Most handlers check the request and answer
 * directly. A scan and a single recapture instead return a Work that waits for the plug-in host on
 * a separate pool, so that slow host runs don't hold up the other requests.
 */
#include "routes/plugins.h"

#include "app/config.h"
#include "http/response.h"
#include "http/validation.h"
#include "plugins/picture_bytes.h"
#include "plugins/plugin_library_service.h"
#include "plugins/plugins_schema.h"

#include <iostream>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// How long the stand-in takes to capture one plug-in's editor.
constexpr std::chrono::milliseconds kCaptureStep{400};
/// Most plug-ins one import or capture request may name.
constexpr std::size_t kMaxIdsPerRequest = 5000;
constexpr std::size_t kMaxRequestIdLength = 128;
/// Requests waiting for the plug-in host at once (more wait in the pool's queue).
constexpr std::size_t kHostWorkThreads = 4;

// Reads body[key] as a list of non-empty strings and throws at the first bad item, with its index
// in the error location: ["a", ""] under pluginIds is reported at body, pluginIds, 1. An empty
// list passes, and so do repeated ids; a caller that needs at least one item checks that itself,
// as the import route does.
std::vector<std::string> id_list(const json& body, std::string_view key) {
    const auto& list = required_member(body, key, JsonKind::Array);
    if (list.size() > kMaxIdsPerRequest) {
        throw ValidationError("List should have at most 5000 items", {"body", key}, "too_long");
    }
    std::vector<std::string> ids;
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (!list[index].is_string() || list[index].get<std::string>().empty()) {
            throw ValidationError("Input should be a non-empty string", {"body", key, index},
                                  "string_type");
        }
        ids.push_back(list[index].get<std::string>());
    }
    return ids;
}

std::string request_id_of(const json& body) {
    const auto& value = required_member(body, "requestId", JsonKind::String).get<std::string>();
    if (value.empty() || value.size() > kMaxRequestIdLength) {
        throw ValidationError("String should have 1 to 128 characters", {"body", "requestId"},
                              "string_too_long");
    }
    return value;
}

// Returns the body as a copy that the handler keeps in a local variable. Members such as target,
// force and language are then read through references and pointers into that copy, so it has to
// outlive them.
json object_body(const Request& request) {
    json body = request.json();
    require_object(body);
    return body;
}

/// The picture with a validator: the browser asks again each time and a 304 spares the bytes.
HttpResponse picture_response(const Request& request, const ServedPicture& picture) {
    // The tag is derived from the picture's bytes, so a replaced picture gets a new tag and the
    // browser's old one stops matching.
    const auto etag = picture_etag(picture.bytes);
    const bool unchanged = etag_matches(request.header(http::field::if_none_match), etag);
    HttpResponse response{unchanged ? http::status::not_modified : http::status::ok, 11};
    response.set(http::field::etag, etag);
    // no-cache still lets the browser store the picture and only makes it revalidate before each
    // use; no-store would leave it nothing to revalidate.
    response.set(http::field::cache_control, "no-cache");
    // A 304 carries the tag and the cache rule but no body, so the media type and the bytes are
    // set for a 200 only.
    if (!unchanged) {
        response.set(http::field::content_type, picture.media_type);
        response.body() = picture.bytes;
    }
    return response;
}

void register_catalogue_routes(Router& router, const std::shared_ptr<PluginLibraryService>& s) {
    router.add(http::verb::get, "/plugins", [s](const Request& request) {
        // Only the exact text "true" shows hidden plug-ins; a missing parameter, "1" or "True" all
        // count as false.
        return json_response(s->library(request.query("includeHidden") == "true"));
    });
    router.add(http::verb::get, "/plugins/hardware",
               [s](const Request&) { return json_response(s->hardware()); });
    router.add(http::verb::patch, "/plugins/{id}", [s](const Request& request) {
        const auto body = object_body(request);
        const bool favorite = required_member(body, "favorite", JsonKind::Boolean).get<bool>();
        return json_response(s->set_favorite(request.param("id"), favorite));
    });
    router.add(http::verb::post, "/plugins/categories", [s](const Request& request) {
        const auto body = object_body(request);
        const auto ids = id_list(body, "pluginIds");
        // A missing categories member stays nullopt, while an empty list arrives as an empty
        // vector, so the service can tell "not given" from "none".
        std::optional<std::vector<std::string>> categories;
        if (optional_member(body, "categories", JsonKind::Array) != nullptr) {
            categories = id_list(body, "categories");
        }
        return json_response(s->set_categories(ids, categories));
    });
    router.add(http::verb::post, "/plugins/descriptions", [s](const Request& request) {
        const auto body = object_body(request);
        const auto ids = id_list(body, "pluginIds");
        const auto description =
            required_member(body, "description", JsonKind::String).get<std::string>();
        return json_response(s->set_descriptions(ids, description));
    });
    router.add(http::verb::post, "/plugins/{id}/description-suggestion",
               [s](const Request& request) {
                   const auto body = object_body(request);
                   const auto* language = optional_member(body, "language", JsonKind::String);
                   // The null test has to come first: language is optional, and a request without
                   // it skips the check.
                   if (language != nullptr && *language != "zh" && *language != "en") {
                       throw ValidationError("Input should be 'zh' or 'en'", {"body", "language"},
                                             "literal_error");
                   }
                   return json_response(s->suggest_description(request.param("id")));
               });
}

void register_picture_routes(Router& router, const std::shared_ptr<PluginLibraryService>& s) {
    router.add(http::verb::put, "/plugins/{id}/image", [s](const Request& request) {
        // The request body is the picture itself, not JSON, so it goes to the service unparsed.
        return json_response(s->upload_picture(request.param("id"), request.body()));
    });
    router.add(http::verb::get, "/plugins/{id}/image", [s](const Request& request) {
        const auto picture = s->picture(request.param("id"));
        if (!picture) {
            throw ApiError(http::status::not_found, "not_found", "This plug-in has no picture.");
        }
        return picture_response(request, *picture);
    });
    router.add(http::verb::post, "/plugins/captures", [s](const Request& request) {
        const auto body = object_body(request);
        const auto* force = optional_member(body, "force", JsonKind::Boolean);
        // force counts as false when the member is missing. This handler is not deferred: a batch
        // of captures is a job, which the routes below look up, resume or cancel by its id.
        return json_response(
            s->start_capture(id_list(body, "pluginIds"), force != nullptr && force->get<bool>()));
    });
    router.add(http::verb::get, "/plugins/captures",
               [s](const Request&) { return json_response(s->capture_jobs()); });
    router.add(http::verb::get, "/plugins/captures/{jobId}", [s](const Request& request) {
        return json_response(s->capture_job(request.param("jobId")));
    });
    router.add(http::verb::post, "/plugins/captures/{jobId}/resume", [s](const Request& request) {
        return json_response(s->resume_capture(request.param("jobId")));
    });
    router.add(http::verb::post, "/plugins/captures/{jobId}/cancel", [s](const Request& request) {
        return json_response(s->cancel_capture(request.param("jobId")));
    });
}

/// The routes that wait for the plug-in host: a scan lists every module, a recapture runs one
/// capture (each up to a minute).
void register_host_routes(Router& router, const std::shared_ptr<PluginLibraryService>& s,
                          const std::shared_ptr<WorkPool>& host_work) {
    // A scan asked while one runs joins it: both get its answer, and the host lists once.
    router.add_deferred(http::verb::post, "/plugins/scan", host_work, [s](const Request&) -> Work {
        // start_or_join_scan sits in the capture list, so it runs while the request is being
        // handled, before a pool thread takes the work; only the wait in scan.get() happens on the
        // pool. Moved into the lambda's body, a second request could wait in the queue until the
        // first scan had ended and then start another one.
        return [scan = s->start_or_join_scan()] { return json_response(scan.get()); };
    });
    router.add_deferred(
        http::verb::post, "/plugins/{id}/capture", host_work, [s](const Request& request) -> Work {
            // The id is copied out of the request because the work runs later on a pool thread,
            // when the request may be gone. Unlike a scan, the recapture starts only once such a
            // thread is free.
            return [s, id = request.param("id")] { return json_response(s->recapture(id)); };
        });
}

void register_import_routes(Router& router, const std::shared_ptr<PluginLibraryService>& s) {
    router.add(http::verb::get, "/plugins/target", [s](const Request& request) {
        return json_response(s->import_target(request.query_all("pluginId")));
    });
    router.add(http::verb::post, "/plugins/import", [s](const Request& request) {
        const auto body = object_body(request);
        const auto request_id = request_id_of(body);
        const auto& target = required_member(body, "target", JsonKind::Object);
        // Only trackGuid is checked here. The whole target object is passed on, with whatever
        // other members the client sent.
        required_member(target, "trackGuid", JsonKind::String);
        const auto ids = id_list(body, "pluginIds");
        // id_list lets an empty list through, so the lower bound is enforced here.
        if (ids.empty()) {
            throw ValidationError("List should have at least 1 item", {"body", "pluginIds"},
                                  "too_short");
        }
        return json_response(s->import_plugins(request_id, target, ids));
    });
    // The stand-in has no REAPER to drop onto: nothing is ever imported by a drag.
    router.add(http::verb::post, "/plugins/drag-import", [](const Request& request) {
        // The checks run only for the errors they throw, and the values they return are dropped: a
        // malformed request is still refused, while a well-formed one is answered with JSON null.
        const auto body = object_body(request);
        required_member(body, "pluginId", JsonKind::String);
        request_id_of(body);
        return json_response(nullptr);
    });
}

} // namespace

std::span<const Migration> plugins_route_migrations() {
    return plugins_migrations();
}

// Builds a new pool on each call, so a caller that wants to shut the pool down later must keep the
// pointer.
std::shared_ptr<WorkPool> make_plugin_host_work() {
    return std::make_shared<WorkPool>(
        kHostWorkThreads, WorkPool::kDefaultMaxWaiting,
        "The sidecar is busy with other plug-in scans and captures; try again shortly.");
}

void register_plugins_routes(Router& router, std::shared_ptr<PluginLibraryService> service,
                             bool test_routes, std::shared_ptr<WorkPool> host_work) {
    // Each handler captures its own copy of the service pointer, so the service lives at least as
    // long as the handlers do.
    register_catalogue_routes(router, service);
    register_picture_routes(router, service);
    register_host_routes(router, service, host_work ? host_work : make_plugin_host_work());
    register_import_routes(router, service);
    // Without the flag these paths are never added to the router, rather than being added and then
    // refused.
    if (test_routes) {
        router.add(http::verb::get, "/test/plugins",
                   [service](const Request&) { return json_response(service->test_settings()); });
        router.add(http::verb::post, "/test/plugins", [service](const Request& request) {
            return json_response(service->update_test_settings(object_body(request)));
        });
        router.add(http::verb::get, "/test/plugins/insertions",
                   [service](const Request&) { return json_response(service->insertions()); });
    }
}

void register_plugins_routes(RouteContext& context) {
    std::vector<std::string> notices;
    auto catalogue = read_plugin_catalogue(context.config.plugins_catalog_dir, notices);
    auto host_settings = plugin_host_settings_from(process_env, context.config.data_dir, notices);
    // This has to be read before the next line moves host_settings into the runner; the service
    // needs the number too.
    const auto workers = host_settings.max_at_once;
    auto host = std::make_unique<PluginHostRunner>(std::move(host_settings));
    // A host that can't be used doesn't stop the start-up: the reason is logged, and the service
    // still gets the runner.
    if (const auto reason = host->unavailable_reason()) {
        std::cerr << "quillarby-sidecar: plug-in scans list nothing: " << *reason << std::endl;
    }
    // Both read_plugin_catalogue and plugin_host_settings_from were given this list, so it is
    // printed only after the two have run.
    for (const auto& notice : notices) {
        std::cerr << "quillarby-sidecar: " << notice << std::endl;
    }
    // The clock is passed in as a function. A steady clock doesn't jump when the system time is
    // changed, so the times measured with it stay right.
    auto service = std::make_shared<PluginLibraryService>(
        context.store, std::move(catalogue), [] { return std::chrono::steady_clock::now(); },
        kCaptureStep, std::move(host), workers);
    auto host_work = make_plugin_host_work();
    // A stop ends the host's runs at once; the requests waiting for them are then answered
    // before the event loop they answer through goes away.
    context.before_stop.push_back([service, host_work] {
        // The host has to stop first. Pool threads may be blocked on a scan or a recapture that
        // can take up to a minute, and shutting down the pool before those runs end could hold up
        // the stop for as long.
        service->stop_host();
        host_work->shut_down();
    });
    // The pool passed here must be the one the stop step captured. If it were left out, the Router
    // overload would make its own, and nothing here would shut that one down.
    register_plugins_routes(context.router, std::move(service), context.config.test_plugins,
                            std::move(host_work));
}

} // namespace quillarby::sidecar
