#pragma once
// The AI provider test of the stand-in: no provider is called; the answer follows the form. A
// form with an http(s) base URL that names a host, a model and a key (typed, or stored when none
// is sent) passes; a server on the local machine needs no key. The key itself is only checked for
// being there: it is never kept, written or logged.

#include <nlohmann/json.hpp>

namespace quillarby::sidecar {

/// Checks the body ({apiBase, model, verifyTools, apiKey?}; ValidationError when a field has the
/// wrong type) and answers {ok, toolCapability: {status}}.
nlohmann::json answer_ai_test(const nlohmann::json& body, bool stored_key_configured);

} // namespace quillarby::sidecar
