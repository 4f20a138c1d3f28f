#pragma once
// Test aid: fills the chat store from a JSON document, so that tests of the chat pages start
// from chats, messages, workflows and compositions they know. Never used by the desktop program.
//
// {"chats": [{"title": "…", "messages": [{"role": "user", "message": "…", "metadata": {…}}],
//             "workflow": {…}, "compositions": [{…fields, "clips": […]}
//                                               | {…fields, "revisionClips": [[…], …], "headIndex":
//                                               n}]}]}

#include "chat/chat_store.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace quillarby::sidecar {

/// Writes every chat of the document; answers the new chat ids in order. Throws
/// std::invalid_argument naming what is wrong with the document.
std::vector<std::int64_t> seed_chats(ChatStore& store, const nlohmann::json& seed);

/// Reads and writes a seed file. Throws std::runtime_error when it cannot be read or parsed.
std::vector<std::int64_t> seed_chats_from_file(ChatStore& store, const std::filesystem::path& file);

} // namespace quillarby::sidecar
