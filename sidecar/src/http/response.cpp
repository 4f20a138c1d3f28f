/*
 * Builds JSON answers, with errors wrapped in one common envelope. error_response() wraps its
 * arguments with error_envelope() and passes the result to json_response(), which serialises it.
 */
#include "http/response.h"

namespace quillarby::sidecar {

nlohmann::json error_envelope(std::string_view code, std::string_view message,
                              const nlohmann::json& detail) {
    // Lists of string-led pairs become JSON objects. Without a detail the key is still present, as
    // "detail":null.
    return {{"error", {{"code", code}, {"message", message}, {"detail", detail}}}};
}

std::string_view default_error_code(http::status status) {
    switch (status) {
    case http::status::bad_request:
        return "bad_request";
    case http::status::unauthorized:
        return "unauthorized";
    case http::status::forbidden:
        return "forbidden";
    case http::status::not_found:
        return "not_found";
    case http::status::method_not_allowed:
        return "method_not_allowed";
    case http::status::conflict:
        return "conflict";
    case http::status::payload_too_large:
        return "payload_too_large";
    case http::status::unprocessable_entity:
        return "validation_error";
    case http::status::service_unavailable:
        return "unavailable";
    default:
        // Statuses not listed fall back by class: 502 gives "internal_error" and 410 gives
        // "error".
        return static_cast<unsigned>(status) >= 500 ? "internal_error" : "error";
    }
}

HttpResponse json_response(const nlohmann::json& body, http::status status) {
    // 11 is Beast's notation for HTTP/1.1. Dispatcher::finish() later puts in the request's
    // version and sets the payload size, which is not done here.
    HttpResponse response{status, 11};
    response.set(http::field::content_type, "application/json");
    // Invalid UTF-8 in stored texts is replaced rather than failing the whole answer.
    response.body() = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

HttpResponse error_response(http::status status, std::string_view code, std::string_view message,
                            const nlohmann::json& detail) {
    return json_response(error_envelope(code, message, detail), status);
}

} // namespace quillarby::sidecar
