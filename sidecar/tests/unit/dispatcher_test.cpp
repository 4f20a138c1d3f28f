/*
 * Checks what the dispatcher adds around route handlers: the bearer token check, error answers in
 * JSON, CORS headers and the request id. The fixture registers four small routes, which succeed,
 * fail validation, throw an ApiError or throw an ordinary exception, and call() passes a request
 * straight to Dispatcher::handle() with no socket in between. The token is checked before routing,
 * so tests of later stages send a valid one by default, while a preflight is answered without it.
 */
#include "http/dispatcher.h"
#include "http/response.h"
#include "http/validation.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

constexpr const char* kDispatcherToken = "s3cret-token";

class SidecarDispatcher : public ::testing::Test {
protected:
    SidecarDispatcher() {
        router_.add(http::verb::post, "/items", [](const Request& request) {
            // Nothing is caught in the handler: a body that does not parse, or a member that is
            // absent or of the wrong kind, leaves it as an exception, which the dispatcher turns
            // into a 422.
            const auto body = request.json();
            const auto& name = required_member(body, "name", JsonKind::String);
            // An absent count gives a null pointer, and the answer then holds 0.
            const auto* count = optional_member(body, "count", JsonKind::Integer);
            return json_response({{"name", name}, {"count", count ? *count : nlohmann::json(0)}},
                                 http::status::created);
        });
        // The id must be a whole number; "/items/abc" reaches this handler and fails in
        // param_int().
        router_.add(http::verb::get, "/items/{id}", [](const Request& request) {
            return json_response({{"id", request.param_int("id")}});
        });
        // The return type is written out because the body only throws, and the lambda would
        // otherwise be deduced to return void.
        router_.add(http::verb::put, "/conflict", [](const Request&) -> HttpResponse {
            throw ApiError(http::status::conflict, "head_moved", "The head has moved.",
                           {{"head", 7}});
        });
        // Stands for an unexpected failure: the exception is not an ApiError, so it carries no
        // status or code of its own.
        router_.add(http::verb::get, "/boom", [](const Request&) -> HttpResponse {
            throw std::runtime_error("disk on fire");
        });
    }

    // Builds a request and runs it through the dispatcher. An empty authorization or origin leaves
    // that header out instead of sending it empty, and 11 is Beast's way of writing HTTP/1.1.
    HttpResponse call(http::verb method, const std::string& target, const std::string& body = {},
                      const std::string& authorization = std::string("Bearer ") + kDispatcherToken,
                      const std::string& origin = {}) {
        HttpRequest request{method, target, 11};
        if (!authorization.empty()) {
            request.set(http::field::authorization, authorization);
        }
        if (!origin.empty()) {
            request.set(http::field::origin, origin);
        }
        request.body() = body;
        // Sets the length header from the body, so it has to come after the body is assigned.
        request.prepare_payload();
        return dispatcher_.handle(request);
    }

    static nlohmann::json json_of(const HttpResponse& response) {
        return nlohmann::json::parse(response.body());
    }

    // The router is declared first because the dispatcher is built from it. The routes are added
    // afterwards, in the constructor body.
    Router router_;
    Dispatcher dispatcher_{kDispatcherToken, router_};
};

// The word Bearer may be in either case, but the token must match exactly: one extra character at
// its end is refused, and so is the right token under Basic.
TEST_F(SidecarDispatcher, ChecksTheBearerTokenOnEveryRoute) {
    const std::pair<std::string, http::status> cases[] = {
        {"", http::status::unauthorized},
        {"Bearer", http::status::unauthorized},
        {"Bearer ", http::status::unauthorized},
        {"Bearer wrong", http::status::unauthorized},
        {std::string("Bearer ") + kDispatcherToken + "x", http::status::unauthorized},
        {std::string("Basic ") + kDispatcherToken, http::status::unauthorized},
        {std::string("Bearer ") + kDispatcherToken, http::status::ok},
        {std::string("bearer ") + kDispatcherToken, http::status::ok},
    };
    for (const auto& [authorization, status] : cases) {
        const auto response = call(http::verb::get, "/items/5", {}, authorization);
        EXPECT_EQ(response.result(), status) << authorization;
        // A missing header, a wrong scheme and a wrong token give the same body, so the answer
        // does not tell which of them it was.
        if (status == http::status::unauthorized) {
            EXPECT_EQ(json_of(response),
                      error_envelope("unauthorized", "Missing or invalid bearer token."));
        }
    }
    // Unknown paths are not revealed without the token either.
    EXPECT_EQ(call(http::verb::get, "/nope", {}, "").result(), http::status::unauthorized);
}

// The first three cases fail before a handler runs: no such path, a known path with another
// method, and "%zz", which is not a valid percent escape. The last two come from exceptions thrown
// in handlers. All of them must share one JSON shape with code, message and detail.
TEST_F(SidecarDispatcher, MapsRoutingAndHandlerFailuresToEnvelopes) {
    struct Case {
        http::verb method;
        std::string target;
        std::string body;
        http::status status;
        std::string code;
    };
    const Case cases[] = {
        {http::verb::get, "/nope", "", http::status::not_found, "not_found"},
        {http::verb::delete_, "/items/1", "", http::status::method_not_allowed,
         "method_not_allowed"},
        {http::verb::get, "/bad%zzpath", "", http::status::bad_request, "bad_request"},
        {http::verb::put, "/conflict", "", http::status::conflict, "head_moved"},
        {http::verb::get, "/boom", "", http::status::internal_server_error, "internal_error"},
    };
    for (const auto& c : cases) {
        const auto response = call(c.method, c.target, c.body);
        EXPECT_EQ(response.result(), c.status) << c.target;
        EXPECT_EQ(response[http::field::content_type], "application/json");
        const auto body = json_of(response);
        EXPECT_EQ(body["error"]["code"], c.code) << c.target;
        EXPECT_TRUE(body["error"]["message"].is_string());
        EXPECT_TRUE(body["error"].contains("detail"));
    }
    // A 405 names the methods the path does have; "/items/{id}" is registered for GET alone.
    EXPECT_EQ(call(http::verb::delete_, "/items/1")[http::field::allow], "GET");
    EXPECT_EQ(json_of(call(http::verb::put, "/conflict"))["error"]["detail"],
              nlohmann::json({{"head", 7}}));
    // The handler's own text stays in the log, not in the answer.
    EXPECT_EQ(call(http::verb::get, "/boom").body().find("disk on fire"), std::string::npos);
}

// Covers the body from the outside in: text that is not JSON, no body, a body that is not an
// object, then single members. A null name counts as missing and not as a wrong type, and 1.5 is
// not accepted as an integer.
TEST_F(SidecarDispatcher, AnswersValidationErrorsInTheDetailListForm) {
    struct Case {
        std::string target;
        std::string body;
        nlohmann::json loc;
        std::string type;
    };
    const Case cases[] = {
        {"/items", "{\"name\":", {"body"}, "json_invalid"},
        {"/items", "", {"body"}, "missing"},
        {"/items", "[1,2]", {"body"}, "dict_type"},
        {"/items", "{}", {"body", "name"}, "missing"},
        {"/items", "{\"name\":null}", {"body", "name"}, "missing"},
        {"/items", "{\"name\":3}", {"body", "name"}, "string_type"},
        {"/items", "{\"name\":\"a\",\"count\":1.5}", {"body", "count"}, "int_type"},
        {"/items/abc", "", {"path", "id"}, "int_parsing"},
    };
    for (const auto& c : cases) {
        // The one case with another target tests the path parameter, which belongs to the GET
        // route.
        const auto method = c.target == "/items" ? http::verb::post : http::verb::get;
        const auto response = call(method, c.target, c.body);
        EXPECT_EQ(response.result(), http::status::unprocessable_entity) << c.body;
        const auto detail = json_of(response).at("detail");
        // One fault must give one entry. The check is fatal because the lines below read the first
        // entry.
        ASSERT_TRUE(detail.is_array() && detail.size() == 1) << response.body();
        EXPECT_TRUE(detail[0].at("msg").is_string());
        EXPECT_FALSE(detail[0].at("msg").get<std::string>().empty());
        EXPECT_EQ(detail[0].at("loc"), c.loc) << c.body;
        EXPECT_EQ(detail[0].at("type"), c.type) << c.body;
    }
    // The same route with a correct body, which shows that the refusals above are due to the
    // input.
    const auto ok = call(http::verb::post, "/items", R"({"name":"rain","count":3})");
    EXPECT_EQ(ok.result(), http::status::created);
    EXPECT_EQ(json_of(ok), nlohmann::json({{"name", "rain"}, {"count", 3}}));
}

// The origin is compared as a whole, so an allowed name followed by ".evil.example" is refused.
// The text "null", which browsers send for opaque origins, is refused as well.
TEST_F(SidecarDispatcher, AddsCorsForPageOriginsOnly) {
    const std::pair<std::string, bool> cases[] = {
        {"quillarby://localhost", true},
        {"http://quillarby.localhost", true},
        {"https://quillarby.localhost", true},
        {"https://evil.example", false},
        {"http://quillarby.localhost.evil.example", false},
        {"null", false},
    };
    for (const auto& [origin, allowed] : cases) {
        // A real answer, an error answer and a preflight.
        for (const auto& response :
             {call(http::verb::get, "/items/1", {}, std::string("Bearer ") + kDispatcherToken, origin),
              call(http::verb::get, "/items/1", {}, "", origin)}) {
            // Beast gives an empty string for a header that is not there, so comparing with ""
            // checks that a foreign origin gets no such header.
            EXPECT_EQ(response[http::field::access_control_allow_origin], allowed ? origin : "")
                << origin;
            // Sent for refused origins too, since the answer depends on the origin and a cache
            // must not hand one page's answer to another.
            EXPECT_EQ(response[http::field::vary], "Origin");
            EXPECT_EQ(response[http::field::access_control_expose_headers],
                      allowed ? "X-Waveform-Format, X-Waveform-Channels, X-Waveform-Points, "
                                "X-Waveform-Duration, Server-Timing, ETag"
                              : "");
        }
        // Browsers send preflights without the Authorization header, so this one must succeed with
        // no token. The path is not registered either, which shows that routing is not consulted.
        const auto preflight = call(http::verb::options, "/any/path", {}, "", origin);
        EXPECT_EQ(preflight.result(), http::status::no_content);
        EXPECT_EQ(preflight[http::field::access_control_allow_origin], allowed ? origin : "");
        EXPECT_EQ(preflight[http::field::access_control_allow_headers],
                  allowed ? "Authorization, X-Request-ID, Content-Type" : "");
        EXPECT_EQ(preflight[http::field::access_control_allow_methods],
                  allowed ? "GET, POST, PUT, PATCH, DELETE, OPTIONS" : "");
        // The header must be present exactly when the origin is allowed; its value is left open.
        EXPECT_EQ(preflight[http::field::access_control_max_age].empty(), !allowed);
    }
}

// The id must come back on a 401 as well as on a 404, so that failed requests can be matched too.
// The requests are built by hand because call() has no parameter for this header.
TEST_F(SidecarDispatcher, EchoesTheRequestId) {
    HttpRequest request{http::verb::get, "/nope", 11};
    request.set("X-Request-ID", "1734400000000-abc123");
    EXPECT_EQ(dispatcher_.handle(request)["X-Request-ID"], "1734400000000-abc123");
    request.set(http::field::authorization, std::string("Bearer ") + kDispatcherToken);
    EXPECT_EQ(dispatcher_.handle(request)["X-Request-ID"], "1734400000000-abc123");
    // Without an id in the request the header is left out; the dispatcher does not make one up.
    request.erase("X-Request-ID");
    EXPECT_EQ(dispatcher_.handle(request).count("X-Request-ID"), 0u);
}

} // namespace
} // namespace quillarby::sidecar
