#pragma once
// The HTTP message types every part of the local API uses.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace quillarby::sidecar {

namespace http = boost::beast::http;

using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

/// The largest request body (and WebSocket message) the sidecar reads.
inline constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;

} // namespace quillarby::sidecar
