// The sidecar's one JSON reader (request bodies, stored documents, WebSocket frames) and the
// body reader over it: any bytes give a value or an error, never another failure; an accepted
// value nests at most kMaxJsonDepth deep and, written back as answers are, reads the same; the
// body reader refuses exactly what the reader refuses, as a validation error (422).

#include "fuzz_check.h"
#include "http/json_body.h"
#include "http/validation.h"
#include "json_depth.h"

using namespace quillarby::sidecar;
using nlohmann::json;
using quillarby::fuzz::check;

namespace {

std::string written(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = quillarby::fuzz::text_of(data, size);
    const JsonReadResult result = read_json(bytes);

    bool body_refused = false;
    try {
        (void)parse_json_body(bytes);
    } catch (const ValidationError& error) {
        check(!error.issues().empty(), "a validation error without issues");
        (void)written(validation_body(error.issues()));
        body_refused = true;
    }

    const json* value = std::get_if<json>(&result);
    check(body_refused == (value == nullptr), "the body reader and the JSON reader disagree");
    if (value == nullptr) {
        check(!std::get<JsonReadError>(result).message.empty(), "a refusal without a message");
        return 0;
    }
    check(quillarby::fuzz::json_depth(*value) <= kMaxJsonDepth,
          "a value nested deeper than the limit was accepted");
    const JsonReadResult again = read_json(written(*value));
    check(std::holds_alternative<json>(again) && std::get<json>(again) == *value,
          "an accepted value reads differently once written");
    return 0;
}
