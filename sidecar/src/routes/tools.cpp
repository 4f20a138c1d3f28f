/*
 * Turns HTTP requests under /tools into calls on one shared ToolsManager and its results into JSON
 * answers. Handlers check words and body members first, then make the manager call inside
 * answer(), which maps the manager's two exception types to HTTP errors. The RouteContext overload
 * builds the manager from the configuration, prints its start-up notices, starts it and passes it
 * to the other overload, which adds the routes.
 */
#include "routes/tools.h"

#include "http/response.h"
#include "http/validation.h"
#include "routes/test_steps.h"
#include "tools/tools_manager.h"
#include "tools/tools_schema.h"

#include <iostream>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// Runs a manager call: a missing item is 404 with the error envelope; a refusal carries its
/// code as {"detail":{"code","message"}}, the form the tools page reads first.
template <class Call> HttpResponse answer(Call&& call) {
    try {
        return json_response(call());
    } catch (const ToolNotFound& missing) {
        // Thrown rather than returned, so the error envelope is built where ApiError is handled;
        // the refusal below is answered directly because its body has another shape.
        throw ApiError(http::status::not_found, "not_found", missing.what());
    } catch (const ToolRefusal& refusal) {
        // The refusal brings its own HTTP status as a number, so a new kind of refusal needs no
        // change here.
        return json_response({{"detail", {{"code", refusal.code()}, {"message", refusal.what()}}}},
                             static_cast<http::status>(refusal.status()));
    }
}

// Reads a required string member and refuses an empty one, naming the member in the error
// location. Blanks are not trimmed: " " has one character and passes.
std::string text_member(const json& body, std::string_view key) {
    const auto& value = required_member(body, key, JsonKind::String).get<std::string>();
    if (value.empty()) {
        throw ValidationError("String should have at least 1 character", {"body", key},
                              "string_too_short");
    }
    return value;
}

} // namespace

std::span<const Migration> tools_route_migrations() {
    return tools_migrations();
}

// The handlers capture the shared pointer by value, so the manager lives as long as the router
// keeps them.
void register_tools_routes(Router& router, std::shared_ptr<ToolsManager> manager, bool test_steps) {
    router.add(http::verb::get, "/tools/catalog",
               [manager](const Request&) { return answer([&] { return manager->catalog(); }); });
    router.add(http::verb::post, "/tools/catalog/refresh", [manager](const Request&) {
        return answer([&] { return manager->refresh_catalog(); });
    });
    router.add(http::verb::get, "/tools/jobs",
               [manager](const Request&) { return answer([&] { return manager->jobs(); }); });
    router.add(http::verb::post, "/tools/jobs/{jobId}/{action}", [manager](const Request& request) {
        const auto& action = request.param("action");
        // Checked before the manager is asked, so an unknown action is a validation error even
        // when the job does not exist either.
        if (!is_tool_job_action(action)) {
            throw ValidationError("Input should be 'pause', 'resume', 'cancel' or 'retry'",
                                  {"path", "action"}, "literal_error");
        }
        return answer([&] { return manager->job_action(request.param("jobId"), action); });
    });
    router.add(http::verb::get, "/tools/installations", [manager](const Request&) {
        return answer([&] { return manager->installations(); });
    });
    router.add(http::verb::post, "/tools/installations", [manager](const Request& request) {
        // The body is read outside answer(): its errors are about the request and pass through
        // unchanged.
        const json body = request.json();
        require_object(body);
        const auto package_id = text_member(body, "packageId");
        const auto version = text_member(body, "version");
        return answer([&] { return manager->install(package_id, version); });
    });
    router.add(http::verb::post, "/tools/installations/{installationId}/{action}",
               [manager](const Request& request) {
                   const auto& action = request.param("action");
                   if (action != "verify" && action != "repair") {
                       throw ValidationError("Input should be 'verify' or 'repair'",
                                             {"path", "action"}, "literal_error");
                   }
                   return answer([&] {
                       return manager->installation_action(request.param("installationId"), action);
                   });
               });
    router.add(http::verb::delete_, "/tools/installations/{installationId}",
               [manager](const Request& request) {
                   return answer([&] {
                       // Removal yields no value, so success is answered with an empty object to
                       // give answer() some JSON to wrap.
                       manager->remove_installation(request.param("installationId"));
                       return json::object();
                   });
               });

    if (test_steps) {
        // Test aid: stepped jobs copy one chunk per granted step.
        add_step_grant_route(router, "/test/tools/steps",
                             [manager](std::uint64_t count) { manager->grant_steps(count); });
    }
}

void register_tools_routes(RouteContext& context) {
    const auto& config = context.config;
    ToolsOptions options;
    options.catalog_dir = config.tools_catalog_dir;
    // An empty setting means the tools folder inside the data folder.
    options.tools_dir =
        config.tools_data_dir.empty() ? config.data_dir / "tools" : config.tools_data_dir;
    // Zero means "not set" and keeps the default chunk size of ToolsOptions.
    if (config.test_tools_chunk_bytes > 0) {
        options.chunk_bytes = config.test_tools_chunk_bytes;
    }
    options.quota_bytes = config.test_tools_quota_bytes;
    options.stepped = config.test_tools_steps;
    std::vector<std::string> notices;
    // The manager gets the notices list by reference, so the list is printed after construction.
    auto manager = std::make_shared<ToolsManager>(context.store, std::move(options), notices);
    for (const auto& notice : notices) {
        std::cerr << "quillarby-sidecar: " << notice << std::endl;
    }
    // Started before the routes exist, so no request can reach a manager that has not been
    // started.
    manager->start();
    register_tools_routes(context.router, std::move(manager), config.test_tools_steps);
}

} // namespace quillarby::sidecar
