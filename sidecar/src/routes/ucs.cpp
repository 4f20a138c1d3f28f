/*
 * Serves the UCS category table as nested JSON and lets clients start, watch and control
 * classification jobs. Requests are checked here and handed to a shared UcsJobs runner, whose
 * answer is a job record or a refusal; job_answer() turns the first into JSON and the second into
 * an HTTP error. The RouteContext overload makes the runner from the configuration and, for
 * stepped jobs, adds the route that grants steps.
 */
#include "routes/ucs.h"

#include "http/response.h"
#include "http/validation.h"
#include "routes/test_steps.h"
#include "ucs/ucs_job_store.h"
#include "ucs/ucs_jobs.h"
#include "ucs/ucs_table.h"

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Groups the flat table into categories by comparing each row with the one before. Rows of a
// category must be adjacent: A, A, B gives two entries with two and one subcategories, while A, B,
// A would list A twice.
json catalog_json() {
    json categories = json::array();
    std::string current;
    for (const auto& row : ucs_table()) {
        // The emptiness test lets the first row open a category whatever its name is.
        if (categories.empty() || row.category != current) {
            current = row.category;
            categories.push_back(
                {{"name", row.category}, {"explanation", ""}, {"subcategories", json::array()}});
        }
        // The last category is the one opened for this row or an earlier row of the same group.
        categories.back()["subcategories"].push_back({{"name", row.subcategory},
                                                      {"catid", row.catid},
                                                      {"cat_short", row.cat_short},
                                                      {"explanation", row.explanation},
                                                      {"synonyms", row.synonyms}});
    }
    return {{"version", kUcsVersion}, {"categories", std::move(categories)}};
}

[[noreturn]] void job_not_found() {
    throw ApiError(http::status::not_found, "not_found", "UCS job not found.");
}

// Gives each kind of refusal its status and code; the message is the runner's own.
[[noreturn]] void refuse(const UcsJobRefusal& refusal) {
    switch (refusal.kind) {
    case UcsJobRefusal::Kind::AlreadyActive:
        throw ApiError(http::status::conflict, "ucs_job_active", refusal.message);
    case UcsJobRefusal::Kind::NotRunning:
        throw ApiError(http::status::conflict, "ucs_job_finished", refusal.message);
    case UcsJobRefusal::Kind::UnknownDatabase:
        throw ApiError(http::status::not_found, "database_not_found", refusal.message);
    case UcsJobRefusal::Kind::NeedsLlm:
        throw ApiError(http::status::bad_request, "llm_not_configured", refusal.message);
    }
    // Reached by a kind the switch does not name. A function marked noreturn must not run off its
    // end, so this throw has to stay.
    throw ApiError(http::status::internal_server_error, "internal_error", refusal.message);
}

json job_answer(const std::variant<UcsJobRecord, UcsJobRefusal>& outcome) {
    if (const auto* refusal = std::get_if<UcsJobRefusal>(&outcome)) {
        refuse(*refusal);
    }
    return {{"job", std::get<UcsJobRecord>(outcome).to_json()}};
}

// Reads a list of one or more positive ids. Order and duplicates are kept as sent.
std::vector<std::int64_t> database_ids_of(const json& body) {
    const json& ids = required_member(body, "databaseIds", JsonKind::Array);
    if (ids.empty()) {
        throw ValidationError("List should have at least 1 item", {"body", "databaseIds"},
                              "too_short");
    }
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The integer test comes first, so 1.0 or "1" is refused before any conversion. An
        // unsigned number too large for int64 turns negative when converted and fails the second
        // test. For [4, 0] the error location ends in index 1.
        if (!ids[i].is_number_integer() || ids[i].get<std::int64_t>() < 1) {
            throw ValidationError("Input should be a positive integer", {"body", "databaseIds", i},
                                  "int_type");
        }
        out.push_back(ids[i].get<std::int64_t>());
    }
    return out;
}

std::string mode_of(const json& body) {
    const json* mode = optional_member(body, "mode", JsonKind::String);
    // A missing mode means "local"; a given one must match exactly, in lower case.
    const std::string text = mode == nullptr ? "local" : mode->get<std::string>();
    if (text != "local" && text != "hybrid") {
        throw ValidationError("Input should be 'local' or 'hybrid'", {"body", "mode"},
                              "literal_error");
    }
    return text;
}

std::optional<UcsJobAction> action_of(std::string_view text) {
    if (text == "pause")
        return UcsJobAction::Pause;
    if (text == "resume")
        return UcsJobAction::Resume;
    if (text == "cancel")
        return UcsJobAction::Cancel;
    // Unknown words give no action, which the route answers with 404 rather than a validation
    // error.
    return std::nullopt;
}

} // namespace

std::span<const Migration> ucs_route_migrations() {
    return ucs_job_migrations();
}

void register_ucs_routes(Router& router, std::shared_ptr<UcsJobs> jobs) {
    router.add(http::verb::get, "/sound-library/ucs/catalog", [](const Request&) {
        // Built on the first request and reused after that; C++ makes this initialisation happen
        // once even when several threads arrive together.
        static const json catalog = catalog_json();
        return json_response(catalog);
    });

    router.add(http::verb::post, "/sound-library/ucs/jobs", [jobs](const Request& request) {
        const json body = request.json();
        require_object(body);
        // Ids and mode are both checked before the runner is called, so a bad request starts no
        // job.
        const auto ids = database_ids_of(body);
        const auto mode = mode_of(body);
        return json_response(job_answer(jobs->start(ids, mode)));
    });

    router.add(http::verb::get, "/sound-library/ucs/jobs/active", [jobs](const Request&) {
        const auto job = jobs->active();
        // No active job is a normal state here: the answer is a null job, not a 404.
        return json_response({{"job", job ? job->to_json() : json(nullptr)}});
    });

    router.add(http::verb::get, "/sound-library/ucs/jobs/{id}", [jobs](const Request& request) {
        const auto job = jobs->find(request.param("id"));
        if (!job) {
            job_not_found();
        }
        return json_response({{"job", job->to_json()}});
    });

    router.add(
        http::verb::post, "/sound-library/ucs/jobs/{id}/{action}", [jobs](const Request& request) {
            const auto action = action_of(request.param("action"));
            if (!action) {
                throw ApiError(http::status::not_found, "not_found", "Unknown UCS job action.");
            }
            // Three results are possible: nothing for an unknown id, a refusal, or the updated
            // record.
            const auto outcome = jobs->control(request.param("id"), *action);
            if (!outcome) {
                job_not_found();
            }
            return json_response(job_answer(*outcome));
        });
}

void register_ucs_routes(RouteContext& context, std::shared_ptr<SoundLibrary> library) {
    UcsJobs::Options options;
    options.pace = context.config.test_ucs_pace;
    options.stepped = context.config.test_ucs_steps;
    // The options are passed without a move because they are read again below.
    auto jobs = std::make_shared<UcsJobs>(std::move(library), options);
    register_ucs_routes(context.router, jobs);
    if (options.stepped) {
        // Test aid: stepped jobs classify one sound per granted step.
        add_step_grant_route(context.router, "/test/ucs/steps",
                             [jobs](std::uint64_t count) { jobs->grant_steps(count); });
    }
}

} // namespace quillarby::sidecar
