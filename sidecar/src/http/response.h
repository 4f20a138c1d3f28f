#pragma once
// JSON answers and the error envelope the pages read:
// {"error":{"code":"…","message":"…","detail":…}}.

#include "http/types.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

/// A failure a handler reports to the page; becomes an error envelope with its status.
class ApiError : public std::runtime_error {
public:
    ApiError(http::status status, std::string code, const std::string& message,
             nlohmann::json detail = nullptr)
        : std::runtime_error(message), status_(status), code_(std::move(code)),
          detail_(std::move(detail)) {}

    http::status status() const { return status_; }
    const std::string& code() const { return code_; }
    const nlohmann::json& detail() const { return detail_; }

private:
    http::status status_;
    std::string code_;
    nlohmann::json detail_;
};

/// The envelope object for an error.
nlohmann::json error_envelope(std::string_view code, std::string_view message,
                              const nlohmann::json& detail = nullptr);

/// The code used for a status when the caller has none of its own ("not_found", …).
std::string_view default_error_code(http::status status);

/// An answer with a JSON body.
HttpResponse json_response(const nlohmann::json& body, http::status status = http::status::ok);

/// An answer carrying the error envelope.
HttpResponse error_response(http::status status, std::string_view code, std::string_view message,
                            const nlohmann::json& detail = nullptr);

} // namespace quillarby::sidecar
