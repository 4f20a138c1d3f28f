#pragma once
// The updater's HTTPS transport on Windows, on WinHTTP: https only, redirects followed to https
// addresses only (at most five), the server's certificate and host name always verified by the
// system, the body handed over as it arrives and refused when it ends short of its announced
// length.

#include "update_transport.h"

#include <memory>

namespace quillarby::desktop::windows_host {

std::shared_ptr<updater::UpdateTransport> make_winhttp_update_transport();

} // namespace quillarby::desktop::windows_host
