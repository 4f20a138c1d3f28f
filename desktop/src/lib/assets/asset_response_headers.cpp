/*
 * Turns an asset answer's headers into one text block. The content type comes first and the extra
 * headers follow in their stored order, each passing through one helper that filters its
 * characters.
 */
#include "asset_response_headers.h"

namespace quillarby::desktop {
namespace {

void append_line(std::string& block, std::string_view name, std::string_view value) {
    // The separator goes before each line but the first, so the finished block has no CR LF at its
    // end.
    if (!block.empty()) {
        block += "\r\n";
    }
    for (const std::string_view part : {name, std::string_view(": "), value}) {
        for (const char c : part) {
            if (c != '\r' && c != '\n') {
                block.push_back(c);
            }
        }
    }
}

} // namespace

std::string_view asset_reason_phrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return {};
    }
}

std::string asset_response_header_block(const AssetResponse& response) {
    std::string block;
    append_line(block, "Content-Type", response.content_type);
    for (const auto& [name, value] : response.headers) {
        append_line(block, name, value);
    }
    return block;
}

} // namespace quillarby::desktop
