// The request-body reader: any body is either a JSON value or a validation error (422), never
// another failure; an accepted value is written back (as answers are) and reads the same.

#include "fuzz_check.h"
#include "http/validation.h"

using namespace quillarby::sidecar;
using quillarby::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json body;
    try {
        body = parse_json_body(quillarby::fuzz::text_of(data, size));
    } catch (const ValidationError& error) {
        check(!error.issues().empty(), "a validation error without issues");
        // Answers are written with invalid UTF-8 replaced, as the server writes them.
        (void)validation_body(error.issues())
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return 0;
    }
    const std::string written = body.dump();
    check(nlohmann::json::parse(written) == body,
          "an accepted body reads differently once written");
    return 0;
}
