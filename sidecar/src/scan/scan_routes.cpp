/*
 * Turns HTTP requests and one WebSocket path into calls on a shared ScanJobs and SoundLibrary, and
 * their results into JSON. Handlers check the body, path and query first and leave by throwing
 * ApiError or ValidationError. A refusal that ScanJobs returns as a value becomes such an
 * exception too, so the code after a call deals with success alone. The context overload of
 * register_scan_routes builds the analysis, links it to the library's indexing, creates the jobs
 * and then hands them to the other overload, whose route handlers share ownership of them.
 */
#include "scan/scan_routes.h"

#include "http/response.h"
#include "http/validation.h"
#include "routes/test_steps.h"
#include "scan/scan_jobs.h"
#include "sound/search_request.h"
#include "sound/sound_library.h"

#include <algorithm>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// The byte limits below are compared with std::string::size(), so text outside ASCII reaches them
// with fewer characters: 200 bytes hold 100 letters of two bytes each.
constexpr std::size_t kMaxRoots = 1000;
constexpr std::size_t kMaxPathBytes = 4096;
constexpr std::size_t kMaxRequestIdBytes = 128;
constexpr std::size_t kMaxDatabaseNameBytes = 200;
constexpr std::int64_t kMaxFailurePage = 200;
constexpr const char* kScanStreamPath = "/ws/sound-library/scan";

// Never returns, which answer_or_refuse relies on. Conflict leaves the switch for the throw at the
// end, so a value outside the enum also ends in an exception and no path falls off the function.
[[noreturn]] void refuse(const ScanRefusal& refusal) {
    switch (refusal.kind) {
    case ScanRefusal::Kind::NotFound:
        throw ApiError(http::status::not_found, "not_found", refusal.message);
    case ScanRefusal::Kind::Invalid:
        throw ValidationError(refusal.message, {"body", "roots"}, "value_error");
    case ScanRefusal::Kind::Conflict:
        break;
    }
    throw ApiError(http::status::conflict, "conflict", refusal.message);
}

// Takes the variant by value so that the result can be moved out. std::get is reached only when no
// refusal is held, because refuse always throws.
template <class T> T answer_or_refuse(ScanAnswer<T> answer) {
    if (auto* refusal = std::get_if<ScanRefusal>(&answer)) {
        refuse(*refusal);
    }
    return std::move(std::get<T>(answer));
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // A character that is not blank exists here, so the second search cannot fail. For "  ab "
    // first is 2 and the last match is 3, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Keeps the page's order and drops blank and repeated paths: [" /a ", "", "/a"] becomes ["/a"].
// Both size limits apply to the raw input, so blanks and repeats count towards the 1000 entries
// and surrounding spaces towards a path's bytes.
std::vector<std::string> read_roots(const json& body) {
    const json& list = required_member(body, "roots", JsonKind::Array);
    if (list.empty() || list.size() > kMaxRoots) {
        throw ValidationError("List should have 1 to " + std::to_string(kMaxRoots) + " items",
                              {"body", "roots"}, "too_long");
    }
    std::vector<std::string> roots;
    for (const auto& item : list) {
        if (!item.is_string() || item.get_ref<const std::string&>().size() > kMaxPathBytes) {
            throw ValidationError("Input should be a list of paths", {"body", "roots"},
                                  "list_type");
        }
        std::string root = trimmed(item.get<std::string>());
        // Compares exact text after trimming, so "/a" and "/a/" stay two roots. The search is
        // linear for each entry, which the limit on the list keeps affordable.
        if (!root.empty() && std::find(roots.begin(), roots.end(), root) == roots.end()) {
            roots.push_back(std::move(root));
        }
    }
    // A list that held nothing but blank strings passes the first size check and is caught here,
    // so callers always get at least one root.
    if (roots.empty()) {
        throw ValidationError("List should have at least 1 path", {"body", "roots"}, "too_short");
    }
    return roots;
}

std::string read_request_id(const json& body) {
    // get returns a temporary string, and binding it to a const reference keeps it alive until the
    // function ends. The id is not trimmed, so ids that differ in spaces are different ids.
    const auto& id = required_member(body, "requestId", JsonKind::String).get<std::string>();
    if (id.empty() || id.size() > kMaxRequestIdBytes) {
        throw ValidationError("Input should be a request id", {"body", "requestId"},
                              "string_too_long");
    }
    return id;
}

HttpResponse start_scan(ScanJobs& jobs, const Request& request) {
    const json body = request.json();
    require_object(body);
    const auto roots = read_roots(body);
    const std::int64_t database_id =
        required_member(body, "databaseId", JsonKind::Integer).get<std::int64_t>();
    const std::string request_id = read_request_id(body);
    // Everything in the body has been checked by now, so a malformed request starts no job. A page
    // that repeats a request with the same id gets the earlier job's id back instead of a second
    // import.
    const ScanJob job = answer_or_refuse(jobs.start(roots, database_id, request_id));
    return json_response({{"jobId", job.id},
                          {"pipelineEnabled", job.pipeline},
                          {"terminal", scan_terminal_frame(job)}});
}

// Returns a copy, so a handler builds its whole reply from one state of the job even while the
// worker moves on.
ScanJob job_or_404(ScanJobs& jobs, std::int64_t id) {
    auto job = jobs.job(id);
    if (!job) {
        throw ApiError(http::status::not_found, "not_found", "Import job not found.");
    }
    return *job;
}

// The route pattern accepts any text in this segment, so the three allowed words are enforced
// here, before the action reaches the jobs or the analysis.
std::string read_action(const Request& request) {
    const std::string& action = request.param("action");
    if (action != "pause" && action != "resume" && action != "cancel") {
        throw ValidationError("Input should be 'pause', 'resume' or 'cancel'", {"path", "action"},
                              "literal_error");
    }
    return action;
}

/// The audio analysis of an import (the latest without a job id), as the status shows it.
json analysis_json(const ScanJobs& jobs, const std::optional<std::string>& job_id) {
    return jobs.analysis() ? jobs.analysis()->status(job_id) : json(nullptr);
}

HttpResponse imports_list(const ScanJobs& jobs) {
    if (!jobs.pipeline()) {
        return json_response({{"enabled", false}, {"revision", 0}, {"jobs", json::array()}});
    }
    // List and revision come from a single call, so the revision belongs to the jobs sent with it.
    const auto [list, revision] = jobs.pipeline_jobs();
    json shown = json::array();
    for (const auto& job : list) {
        shown.push_back(pipeline_job_json(job));
    }
    return json_response({{"enabled", true}, {"revision", revision}, {"jobs", std::move(shown)}});
}

HttpResponse failure_page(ScanJobs& jobs, const Request& request) {
    const ScanJob job = job_or_404(jobs, request.param_int("jobId"));
    // The job is looked up first, so an unknown id answers 404 even when the query is wrong too.
    // Without parameters the page starts at 0 and holds up to 50 failures.
    const auto cursor = query_integer(request, "cursor").value_or(0);
    const auto limit = query_integer(request, "limit").value_or(50);
    // Must come before the cast to std::size_t below, where -1 would turn into a huge offset.
    if (cursor < 0) {
        throw ValidationError("Input should be 0 or more", {"query", "cursor"}, "greater_than");
    }
    if (limit < 1 || limit > kMaxFailurePage) {
        throw ValidationError("Input should be between 1 and " + std::to_string(kMaxFailurePage),
                              {"query", "limit"}, "less_than_equal");
    }
    return json_response(
        failure_page_json(job, static_cast<std::size_t>(cursor), static_cast<std::size_t>(limit)));
}

HttpResponse create_database(SoundLibrary& library, const Request& request) {
    const json body = request.json();
    require_object(body);
    const std::string name =
        trimmed(required_member(body, "name", JsonKind::String).get<std::string>());
    // Checked after trimming, so a name of spaces alone is refused and the stored name has no
    // blanks around it.
    if (name.empty() || name.size() > kMaxDatabaseNameBytes) {
        throw ValidationError("Input should be a name of 1 to " +
                                  std::to_string(kMaxDatabaseNameBytes) + " bytes",
                              {"body", "name"}, "string_too_long");
    }
    const SoundDatabaseRow row = library.create_database(name);
    return json_response({{"database", {{"id", row.id}, {"name", row.name}}}});
}

/// One scan stream: attaches on the page's `{"type":"attach"}` and then hears every event.
class ScanStream : public StreamHandler {
public:
    explicit ScanStream(std::shared_ptr<ScanJobs> jobs) : jobs_(std::move(jobs)) {}

    void on_open(std::shared_ptr<StreamChannel> channel) override { channel_ = std::move(channel); }

    void on_message(const json& frame) override {
        // is_object comes first because value() throws on other JSON types. The json() default
        // makes a missing type compare unequal, and a type that is not a string is ignored rather
        // than raising a conversion error.
        if (!attached_ && frame.is_object() && frame.value("type", json()) == "attach") {
            // Later attach frames on this connection are ignored, so the channel is handed to the
            // jobs once.
            attached_ = true;
            jobs_->attach(channel_);
        }
    }

    std::size_t max_frame_bytes() const override { return 1024; }

private:
    std::shared_ptr<ScanJobs> jobs_;
    std::shared_ptr<StreamChannel> channel_;
    bool attached_ = false;
};

} // namespace

void analyse_after_indexing(SoundLibrary& library,
                            const std::shared_ptr<DescriptorAnalysis>& analysis) {
    // The weak pointer keeps this callback from prolonging the analysis's life; once its owners
    // have released it, the callback does nothing. The counter lives in the lambda, hence mutable,
    // and keeps its value from one indexing to the next.
    library.when_indexed([&library, weak = std::weak_ptr(analysis), runs = 0]() mutable {
        const auto running = weak.lock();
        if (!running) {
            return;
        }
        // The files the indexing could not read are reported with the run that follows it, as
        // an import's are with its own.
        std::vector<DescriptorAnalysis::Failure> skipped;
        for (const auto& database : library.databases()) {
            // A database without a report adds nothing. A folder error is listed under the
            // database's root path, so two skipped files plus a folder error give three entries.
            if (database.report) {
                for (const auto& skip : database.report->skipped) {
                    skipped.push_back({skip.path, skip.reason});
                }
                if (!database.report->folder_error.empty()) {
                    skipped.push_back({database.row.root, database.report->folder_error});
                }
            }
        }
        // The counter is raised before use, so the first run is "library-1" and the next
        // "library-2". The run is requested even when nothing was skipped.
        running->request("library-" + std::to_string(++runs), std::move(skipped));
    });
}

std::span<const Migration> scan_migrations() {
    return scan_job_migrations();
}

void register_scan_routes(Router& router, WsRegistry& streams, std::shared_ptr<ScanJobs> jobs,
                          std::shared_ptr<SoundLibrary> library) {
    router.add(http::verb::post, "/sound-library/scan/start",
               [jobs](const Request& request) { return start_scan(*jobs, request); });
    router.add(http::verb::get, "/sound-library/scan/jobs/{jobId}", [jobs](const Request& request) {
        const ScanJob job = job_or_404(*jobs, request.param_int("jobId"));
        // All three fields are built from the same copy of the job, so they cannot contradict each
        // other.
        return json_response({{"progress", scan_progress_payload(job)},
                              {"terminal", scan_terminal_frame(job)},
                              {"status", job.status}});
    });
    router.add(http::verb::post, "/sound-library/scan/jobs/{jobId}/{action}",
               [jobs](const Request& request) {
                   const auto id = request.param_int("jobId");
                   const ScanJob job = answer_or_refuse(jobs->control(id, read_action(request)));
                   return json_response({{"terminal", scan_terminal_frame(job)}});
               });

    router.add(http::verb::get, "/sound-library/embedding-backfill/status",
               [jobs](const Request& request) {
                   return json_response({{"job", analysis_json(*jobs, request.query("job_id"))}});
               });
    router.add(http::verb::post, "/sound-library/embedding-backfill/{action}",
               [jobs](const Request& request) {
                   const std::string action = read_action(request);
                   const auto job_id = request.query("job_id");
                   // Without an analysis a valid action changes nothing and the job is answered as
                   // null, while an unknown action has already been refused above.
                   if (jobs->analysis()) {
                       jobs->analysis()->control(job_id, action);
                   }
                   return json_response({{"job", analysis_json(*jobs, job_id)}});
               });

    router.add(http::verb::get, "/sound-library/imports",
               [jobs](const Request&) { return imports_list(*jobs); });
    router.add(http::verb::post, "/sound-library/imports/{jobId}/retry",
               [jobs](const Request& request) {
                   // The returned job is dropped; the call is wrapped so that a refusal still
                   // becomes an error response instead of "ok".
                   answer_or_refuse(jobs->retry(request.param_int("jobId")));
                   return json_response({{"ok", true}});
               });
    router.add(http::verb::post, "/sound-library/imports/{jobId}/waits/retry",
               [jobs](const Request& request) {
                   job_or_404(*jobs, request.param_int("jobId"));
                   const json body = request.json();
                   require_object(body);
                   // The values are not used: these two calls only check that the body has both
                   // members as strings.
                   required_member(body, "kind", JsonKind::String);
                   required_member(body, "key", JsonKind::String);
                   // The stand-in's jobs never wait on a source or a model.
                   return json_response({{"ok", true}});
               });
    router.add(http::verb::get, "/sound-library/imports/{jobId}/errors",
               [jobs](const Request& request) { return failure_page(*jobs, request); });

    router.add(http::verb::post, "/sound-library/databases",
               [library](const Request& request) { return create_database(*library, request); });

    // Each connection gets its own ScanStream and with it its own attached flag, while all of them
    // share the same jobs.
    streams.add(kScanStreamPath,
                [jobs](const Target&) { return std::make_unique<ScanStream>(jobs); });
}

std::shared_ptr<ScanJobs> register_scan_routes(RouteContext& context,
                                               std::shared_ptr<SoundLibrary> library) {
    ScanJobs::Options options;
    options.pipeline = context.config.test_scan_pipeline;
    options.file_delay = std::chrono::milliseconds(context.config.test_scan_file_delay_ms);
    options.stepped = context.config.test_scan_steps;
    // The pause between files set for imports is passed to the analysis as well.
    options.analysis = std::make_shared<DescriptorAnalysis>(
        context.store, library->shared_folders(), DescriptorAnalysis::Options{options.file_delay});
    analyse_after_indexing(*library, options.analysis);
    auto jobs = std::make_shared<ScanJobs>(context.store, library, options);
    // The library is moved only here, after the analysis, the indexing callback and the jobs have
    // been set up from it.
    register_scan_routes(context.router, context.streams, jobs, std::move(library));
    if (options.stepped) {
        // Test aid: stepped imports walk one entry per granted step.
        add_step_grant_route(context.router, "/test/scan/steps",
                             [jobs](std::uint64_t count) { jobs->grant_steps(count); });
    }
    return jobs;
}

} // namespace quillarby::sidecar
