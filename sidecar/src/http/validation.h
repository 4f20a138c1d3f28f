#pragma once
// Request validation in the form the pages read as a validation error:
// status 422 with {"detail":[{"msg":"…","loc":[…],"type":"…"}, …]}.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

struct ValidationIssue {
    std::string msg;
    /// Where the problem is, e.g. ["body", "name"] or ["query", "limit"].
    nlohmann::json loc;
    std::string type;
};

/// Thrown by handlers and the helpers below; the dispatcher answers 422 with `validation_body`.
class ValidationError : public std::runtime_error {
public:
    explicit ValidationError(std::vector<ValidationIssue> issues);
    ValidationError(std::string msg, nlohmann::json loc, std::string type)
        : ValidationError(
              std::vector<ValidationIssue>{{std::move(msg), std::move(loc), std::move(type)}}) {}

    const std::vector<ValidationIssue>& issues() const { return issues_; }

private:
    std::vector<ValidationIssue> issues_;
};

/// {"detail":[…]} for the issues.
nlohmann::json validation_body(const std::vector<ValidationIssue>& issues);

/// Parses a JSON request body; an empty or malformed body throws ValidationError at ["body"].
nlohmann::json parse_json_body(std::string_view body);

/// The kinds of JSON value a field may be required to have.
enum class JsonKind { String, Integer, Number, Boolean, Array, Object };

/// Throws ValidationError at ["body"] unless `body` is a JSON object.
void require_object(const nlohmann::json& body);

/// The member `key` of the object `body`, which must be present, not null and of `kind`;
/// otherwise throws ValidationError at ["body", key].
const nlohmann::json& required_member(const nlohmann::json& body, std::string_view key,
                                      JsonKind kind);

/// The member `key` when present and not null (then it must be of `kind`), else nullptr.
const nlohmann::json* optional_member(const nlohmann::json& body, std::string_view key,
                                      JsonKind kind);

} // namespace quillarby::sidecar
