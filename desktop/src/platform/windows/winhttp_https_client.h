#pragma once
// The feedback command's HTTPS client on Windows, on WinHTTP: https only, certificates verified
// by the system, no redirects, no body read from the reply.

#include "https_client.h"

namespace quillarby::desktop::windows_host {

feedback::HttpsClientFactory winhttp_https_client_factory();

} // namespace quillarby::desktop::windows_host
