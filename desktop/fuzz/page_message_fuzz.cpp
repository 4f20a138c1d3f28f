// The bridge's page messages: any text is decoded to a call or refused with an error text,
// without fault; a call names its command and carries an object or null.

#include "fuzz_check.h"
#include "json_depth.h"
#include "json_nesting_limit.h"
#include "page_bridge/page_message.h"

using namespace quillarby::desktop;
using quillarby::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = parse_page_call(quillarby::fuzz::text_of(data, size));
    if (!decoded) {
        check(!decoded.error().empty(), "a refusal without an error text");
        return 0;
    }
    const PageCall& call = *decoded;
    check(call.args.is_object() || call.args.is_null(), "arguments that are not an object");
    check(quillarby::fuzz::json_depth(call.args) < kMaxJsonNesting,
          "arguments nested deeper than the program reads");
    // The call's arguments are handed on as JSON text.
    (void)call.args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
