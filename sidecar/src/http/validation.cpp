/*
 * Checks JSON request bodies and turns what is wrong with them into ValidationError, whose issues
 * validation_body writes out as the detail list. Text goes through parse_json_body first, and the
 * member helpers then look up fields in the parsed value. Each helper throws at the first problem
 * it meets, so an error raised here carries a single issue.
 */
#include "http/validation.h"

#include "http/json_body.h"

namespace quillarby::sidecar {

namespace {

// Only the first issue becomes what(); the whole list is kept in issues().
std::string summary(const std::vector<ValidationIssue>& issues) {
    return issues.empty() ? std::string("invalid request") : issues.front().msg;
}

bool has_kind(const nlohmann::json& value, JsonKind kind) {
    switch (kind) {
    case JsonKind::String:
        return value.is_string();
    case JsonKind::Integer:
        // Goes by how the number was written: 3 passes, while 3.0 is parsed as floating point, so
        // it fails here but passes as Number.
        return value.is_number_integer();
    case JsonKind::Number:
        return value.is_number();
    case JsonKind::Boolean:
        return value.is_boolean();
    case JsonKind::Array:
        return value.is_array();
    case JsonKind::Object:
        return value.is_object();
    }
    return false;
}

ValidationIssue kind_issue(JsonKind kind, nlohmann::json loc) {
    switch (kind) {
    case JsonKind::String:
        return {"Input should be a valid string", std::move(loc), "string_type"};
    case JsonKind::Integer:
        return {"Input should be a valid integer", std::move(loc), "int_type"};
    case JsonKind::Number:
        return {"Input should be a valid number", std::move(loc), "float_type"};
    case JsonKind::Boolean:
        return {"Input should be a valid boolean", std::move(loc), "bool_type"};
    case JsonKind::Array:
        return {"Input should be a valid list", std::move(loc), "list_type"};
    case JsonKind::Object:
        return {"Input should be a valid dictionary", std::move(loc), "dict_type"};
    }
    return {"Invalid input", std::move(loc), "value_error"};
}

} // namespace

// The base class is built before issues_, so summary reads the list before it is moved away.
ValidationError::ValidationError(std::vector<ValidationIssue> issues)
    : std::runtime_error(summary(issues)), issues_(std::move(issues)) {}

nlohmann::json validation_body(const std::vector<ValidationIssue>& issues) {
    nlohmann::json detail = nlohmann::json::array();
    for (const auto& issue : issues) {
        detail.push_back({{"msg", issue.msg}, {"loc", issue.loc}, {"type", issue.type}});
    }
    return {{"detail", std::move(detail)}};
}

nlohmann::json parse_json_body(std::string_view body) {
    auto result = read_json(body);
    if (auto* value = std::get_if<nlohmann::json>(&result)) {
        return std::move(*value);
    }
    const auto& error = std::get<JsonReadError>(result);
    if (error.kind == JsonReadError::Kind::Empty) {
        throw ValidationError("Field required", {"body"}, "missing");
    }
    throw ValidationError(error.message, {"body"}, "json_invalid");
}

void require_object(const nlohmann::json& body) {
    if (!body.is_object()) {
        throw ValidationError({kind_issue(JsonKind::Object, {"body"})});
    }
}

// The result refers into `body`, which must outlive it and stay unmodified while it is used.
const nlohmann::json& required_member(const nlohmann::json& body, std::string_view key,
                                      JsonKind kind) {
    require_object(body);
    const auto it = body.find(key);
    // An explicit null counts as missing, so {"name":null} and {} both give "Field required"
    // rather than a type error.
    if (it == body.end() || it->is_null()) {
        throw ValidationError("Field required", {"body", key}, "missing");
    }
    if (!has_kind(*it, kind)) {
        throw ValidationError({kind_issue(kind, {"body", key})});
    }
    return *it;
}

const nlohmann::json* optional_member(const nlohmann::json& body, std::string_view key,
                                      JsonKind kind) {
    require_object(body);
    const auto it = body.find(key);
    // Absent and null both mean "not given", but a value of the wrong kind still throws instead of
    // being ignored.
    if (it == body.end() || it->is_null()) {
        return nullptr;
    }
    if (!has_kind(*it, kind)) {
        throw ValidationError({kind_issue(kind, {"body", key})});
    }
    return &*it;
}

} // namespace quillarby::sidecar
