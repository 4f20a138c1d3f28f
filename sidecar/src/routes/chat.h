#pragma once
// /chat/sessions…, /chat/skills… and /chat/llm/tool-capability: the chat's sessions, messages,
// compositions, the skill catalogue and its prompt presets, and the model warm-up.

#include "routes/route_context.h"

namespace quillarby::sidecar {

void register_chat_routes(RouteContext& context);

} // namespace quillarby::sidecar
