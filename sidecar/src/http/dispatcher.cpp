/*
 * Takes a parsed request to a finished answer. handle_async() answers a preflight itself and sends
 * the rest through route(), which checks the token, parses the path, finds the route and either
 * runs its handler on the spot or gives back a Pending. A Pending's work goes to its pool, and the
 * answer is then delivered from there. Routed answers pass through finish() before they leave, and
 * handle() is the blocking form of the same path.
 */
#include "http/dispatcher.h"

#include "http/auth.h"
#include "http/cors.h"
#include "http/response.h"
#include "http/validation.h"
#include "http/work_pool.h"

#include <boost/beast/core/string.hpp>
#include <future>
#include <iostream>
#include <memory>

namespace quillarby::sidecar {

namespace {

std::string_view view(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

std::string allowed_list(const std::vector<http::verb>& methods) {
    std::string list;
    for (const auto method : methods) {
        // The separator goes in front of each entry but the first, so GET and POST give "GET,
        // POST".
        list += (list.empty() ? "" : ", ") + std::string(view(http::to_string(method)));
    }
    return list;
}

HttpResponse unauthorized_response() {
    HttpResponse response = error_response(http::status::unauthorized, "unauthorized",
                                           "Missing or invalid bearer token.");
    response.set(http::field::www_authenticate, "Bearer");
    return response;
}

/// Runs a handler's work, turning what it throws into the answer the page reads.
template <class Body> HttpResponse answer_of(const std::string& label, Body&& body) {
    // ApiError is itself a std::exception, so the general clause has to stay last or an ApiError
    // would lose its status and code. The text of an unexpected exception goes to stderr only; the
    // page is told just the label.
    try {
        return body();
    } catch (const ValidationError& error) {
        return json_response(validation_body(error.issues()), http::status::unprocessable_entity);
    } catch (const ApiError& error) {
        return error_response(error.status(), error.code(), error.what(), error.detail());
    } catch (const std::exception& error) {
        std::cerr << "quillarby-sidecar: " << label << " failed: " << error.what() << std::endl;
        return error_response(http::status::internal_server_error, "internal_error",
                              "The sidecar failed to handle " + label + ".");
    }
}

} // namespace

void Dispatcher::handle_async(const HttpRequest& request, Answer answer) const {
    // Browsers send preflights without an Authorization header, so this comes before the token
    // check in route(). The answer skips finish(), which is why keep-alive and payload size are
    // set here.
    if (request.method() == http::verb::options) {
        HttpResponse response = preflight_response(request);
        response.keep_alive(request.keep_alive());
        response.prepare_payload();
        answer(std::move(response));
        return;
    }
    auto routed = route(request);
    if (auto* response = std::get_if<HttpResponse>(&routed)) {
        finish(*response, request);
        answer(std::move(*response));
        return;
    }
    auto& pending = std::get<Pending>(routed);
    // What finish() reads of the request, kept for when the work ends.
    auto head = std::make_shared<HttpRequest>(request.base());
    // std::function needs a copyable closure, and the refusal branch below still needs the
    // callback after the closure has taken its share, so both hold one Answer through a
    // shared_ptr.
    auto shared_answer = std::make_shared<Answer>(std::move(answer));
    WorkPool& pool = *pending.pool;
    const bool queued =
        pool.post([work = std::move(pending.work), label = pending.label, head, shared_answer] {
            HttpResponse response = answer_of(label, work);
            finish(response, *head);
            (*shared_answer)(std::move(response));
        });
    // The job did not enter the pool, so the 503 is given on the calling thread, where the request
    // itself can still be read.
    if (!queued) {
        HttpResponse busy =
            error_response(http::status::service_unavailable, "busy", pool.busy_message());
        finish(busy, request);
        (*shared_answer)(std::move(busy));
    }
}

HttpResponse Dispatcher::handle(const HttpRequest& request) const {
    std::promise<HttpResponse> answered;
    auto response = answered.get_future();
    handle_async(request, [&answered](HttpResponse done) { answered.set_value(std::move(done)); });
    // A plain route has already set the value by now; a deferred one blocks this thread until its
    // work has answered.
    return response.get();
}

HttpResponse Dispatcher::reject(const HttpRequest& request, http::status status,
                                std::string_view code, std::string_view message) const {
    HttpResponse response = error_response(status, code, message);
    finish(response, request);
    return response;
}

void Dispatcher::finish(HttpResponse& response, const HttpRequest& request) {
    response.version(request.version());
    // The version is set first because Beast reads and writes keep-alive according to it. A
    // response already marked to close stays that way even if the request asks to keep the
    // connection.
    response.keep_alive(request.keep_alive() && response.keep_alive());
    if (const auto id = request["X-Request-ID"]; !id.empty()) {
        response.set("X-Request-ID", id);
    }
    apply_cors(response, view(request[http::field::origin]));
    if (response[http::field::content_type].empty()) {
        response.set(http::field::content_type, "application/json");
    }
    // Content-Length is derived from the body, so the body must be final by this point.
    response.prepare_payload();
}

bool Dispatcher::authorized(const HttpRequest& head) const {
    return is_authorized(view(head[http::field::authorization]), token_);
}

HttpResponse Dispatcher::unauthorized(const HttpRequest& head) const {
    HttpResponse response = unauthorized_response();
    finish(response, head);
    return response;
}

std::variant<HttpResponse, Dispatcher::Pending>
Dispatcher::route(const HttpRequest& request) const {
    // The token is checked before the path is looked at, so a caller without it gets the same 401
    // whether or not the route exists.
    if (!authorized(request)) {
        return unauthorized_response();
    }
    auto target = parse_target(view(request.target()));
    if (!target) {
        return error_response(http::status::bad_request, "bad_request",
                              "The request path is malformed.");
    }
    // The label copies the path because target is moved into the Request further down.
    const std::string label =
        std::string(view(request.method_string())) + " " + std::string(target->path);
    auto found = router_.match(request.method(), target->path);
    if (auto* missing = std::get_if<Router::NoMatch>(&found)) {
        if (missing->allowed.empty()) {
            return error_response(http::status::not_found, "not_found", "No route for " + label);
        }
        HttpResponse response =
            error_response(http::status::method_not_allowed, "method_not_allowed",
                           "Method not allowed for " + label);
        response.set(http::field::allow, allowed_list(missing->allowed));
        return response;
    }
    auto& match = std::get<Router::Match>(found);
    const Request routed(request, std::move(*target), std::move(match.params));
    if (match.deferred != nullptr) {
        Work work;
        // On success the lambda returns a blank response only to suit answer_of(), and it is
        // dropped. If the handler throws, work stays empty and refused holds the mapped error.
        HttpResponse refused = answer_of(label, [&] {
            work = (*match.deferred)(routed);
            return HttpResponse{};
        });
        if (!work) {
            return refused;
        }
        return Pending{std::move(work), match.pool, label};
    }
    return answer_of(label, [&] { return (*match.handler)(routed); });
}

} // namespace quillarby::sidecar
