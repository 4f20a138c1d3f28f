/*
 * Maps the requests under /chat/personalization onto two shared objects: a PersonalizationStore
 * for the view, the switch, the reset and the export, and a LearningImports, built on that same
 * store, for import jobs. An import begins from the request body or from a file on disk, and both
 * ways end in the same start call. Later requests name the job by its id to read, commit or cancel
 * it. The handlers hold both objects through shared pointers, which keeps them alive after
 * registration returns.
 */
#include "routes/personalization.h"

#include "http/response.h"
#include "http/validation.h"
#include "personalization/learning_imports.h"
#include "security/regular_file.h"
#include "settings/personalization_store.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

/// Every step of a matching import compares this many choices, then waits.
constexpr std::chrono::milliseconds kImportStep{20};
constexpr std::size_t kChoicesPerStep = 25;
/// The longest file name an import keeps (bytes).
constexpr std::size_t kMaxImportNameBytes = 1024;

[[noreturn]] void too_large() {
    throw ApiError(http::status::payload_too_large, "payload_too_large",
                   "The learning file is too large.");
}

// Reads a learning file the user chose by path: an absolute path to a regular file within the
// size limit. Its content is only parsed, never run or followed.
std::string read_learning_path(const std::string& text) {
    const fs::path path(text);
    std::error_code error;
    if (text.empty() || !path.is_absolute())
        throw ValidationError("Input should be an absolute path", json::array({"body", "path"}),
                              "path_not_absolute");
    // A missing path, a directory and a failed lookup all give false here, so they share one 404.
    // The error_code overload keeps the lookup from throwing.
    if (!fs::is_regular_file(path, error))
        throw ApiError(http::status::not_found, "file_not_found", "The file was not found.");
    const auto size = fs::file_size(path, error);
    // The error has to be looked at before the size: a failed file_size returns the largest
    // possible value, which would otherwise be answered as "too large" when the file has merely
    // vanished since the check above.
    if (error)
        throw ApiError(http::status::not_found, "file_not_found", "The file was not found.");
    if (size > kMaxLearningFileBytes)
        too_large();
    // Read only as a regular file: what the name stands for may have changed since the check.
    auto bytes = read_regular_file(path, kMaxLearningFileBytes);
    if (!bytes)
        throw ApiError(http::status::unprocessable_entity, "file_unreadable",
                       "The file could not be read.");
    // The explicit move is needed because *bytes is not a plain local variable; without it the
    // whole file content would be copied.
    return std::move(*bytes);
}

HttpResponse job_response(json job) {
    return json_response({{"job", std::move(job)}});
}

} // namespace

std::span<const Migration> personalization_route_migrations() {
    return personalization_migrations();
}

void register_personalization_routes(RouteContext& context) {
    const auto learning = std::make_shared<PersonalizationStore>(context.store);
    const auto imports =
        std::make_shared<LearningImports>(context.store, learning, kImportStep, kChoicesPerStep);

    context.router.add(http::verb::get, "/chat/personalization",
                       [learning](const Request&) { return json_response(learning->view()); });

    context.router.add(
        http::verb::put, "/chat/personalization/settings", [learning](const Request& request) {
            const auto& body = request.json();
            require_object(body);
            const bool enabled = required_member(body, "enabled", JsonKind::Boolean).get<bool>();
            return json_response(learning->set_enabled(enabled));
        });

    context.router.add(http::verb::post, "/chat/personalization/reset",
                       [learning](const Request&) { return json_response(learning->reset()); });

    context.router.add(
        http::verb::get, "/chat/personalization/export.qblearn", [learning](const Request&) {
            // 11 is how Beast writes HTTP/1.1. The response is built by hand because the export is
            // already finished text, which json_response would take for a value to serialize.
            HttpResponse response{http::status::ok, 11};
            response.body() = learning->export_file();
            response.set(http::field::content_type, "application/json; charset=utf-8");
            return response;
        });

    context.router.add(
        http::verb::post, "/chat/personalization/imports", [imports](const Request& request) {
            if (request.body().size() > kMaxLearningFileBytes)
                too_large();
            // A missing name becomes the empty string and passes; only the length is checked here.
            const auto name = request.query("name").value_or("");
            if (name.size() > kMaxImportNameBytes)
                throw ValidationError("The name is too long", json::array({"query", "name"}),
                                      "string_too_long");
            return job_response(imports->start(request.body(), name));
        });

    context.router.add(http::verb::post, "/chat/personalization/imports/from-path",
                       [imports](const Request& request) {
                           const auto& body = request.json();
                           require_object(body);
                           const auto path =
                               required_member(body, "path", JsonKind::String).get<std::string>();
                           // The file is read in full before the job starts, so the job gets the
                           // bytes and never the path. Only the last part of the path is kept as
                           // the name: /tmp/sets/old.qblearn gives old.qblearn.
                           auto bytes = read_learning_path(path);
                           return job_response(imports->start(std::move(bytes),
                                                              fs::path(path).filename().string()));
                       });

    context.router.add(http::verb::get, "/chat/personalization/imports/{jobId}",
                       [imports](const Request& request) {
                           return job_response(imports->get(request.param("jobId")));
                       });

    context.router.add(http::verb::post, "/chat/personalization/imports/{jobId}/commit",
                       [imports](const Request& request) {
                           // The result of a commit goes out as it is, without the "job" wrapper
                           // that the other import routes put around theirs.
                           return json_response(imports->commit(request.param("jobId")));
                       });

    context.router.add(http::verb::post, "/chat/personalization/imports/{jobId}/cancel",
                       [imports](const Request& request) {
                           return job_response(imports->cancel(request.param("jobId")));
                       });
}

} // namespace quillarby::sidecar
