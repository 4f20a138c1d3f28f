// The sidecar's ready line, read as the supervisor reads standard output: the bytes decoded
// (invalid UTF-8 replaced), split into lines, each line tried. An accepted line names its port
// and a token without white space.

#include "fuzz_check.h"
#include "sidecar/ready_line.h"
#include "utf8_text.h"

#include <string>

using namespace quillarby::desktop;
using quillarby::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = decode_utf8_lossy(quillarby::fuzz::text_of(data, size));
    for (const std::string_view line : split_lines(text)) {
        const std::optional<SidecarEndpoint> endpoint = sidecar::parse_ready_line(line);
        if (!endpoint) {
            continue;
        }
        check(trim_white_space(line).starts_with("VX_SIDECAR_READY"),
              "a line without the ready marker was accepted");
        check(split_white_space(endpoint->token).size() <= 1 &&
                  trim_white_space(endpoint->token).size() == endpoint->token.size(),
              "the token holds white space");
        check(line.find(endpoint->token) != std::string_view::npos,
              "the token is not part of the line");
    }
    return 0;
}
