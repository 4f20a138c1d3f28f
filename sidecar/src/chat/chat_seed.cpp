/*
 * Turns a JSON document into calls on the chat store, one chat at a time. Each chat is created
 * first, because its messages, workflow and compositions are all stored under the id the database
 * gives it. No transaction spans the calls, so chats written before a malformed entry throws stay
 * in the store.
 */
#include "chat/chat_seed.h"

#include "http/json_body.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Returns a reference into `object`, or to one shared empty list when the key is absent, so
// `object` must outlive the result. A key present with null is not an array and throws.
const json& list_member(const json& object, const char* key) {
    static const json empty = json::array();
    const auto found = object.find(key);
    if (found == object.end()) {
        return empty;
    }
    if (!found->is_array()) {
        throw std::invalid_argument(std::string("chat seed: \"") + key + "\" must be a list");
    }
    return *found;
}

NewComposition composition_of(const json& record) {
    if (!record.is_object()) {
        throw std::invalid_argument("chat seed: a composition must be an object");
    }
    NewComposition composition;
    composition.fields = record;
    if (const auto id = record.find("id"); id != record.end() && id->is_string()) {
        composition.id = id->get<std::string>();
    }
    if (record.contains("revisionClips")) {
        for (const auto& clips : list_member(record, "revisionClips")) {
            composition.revision_clips.push_back(clips);
        }
        // Without a headIndex the last revision is the head: three clip lists give 2. The empty
        // case is split off because size() - 1 would wrap around; add_composition then rejects the
        // empty list.
        composition.head_index =
            composition.revision_clips.empty()
                ? 0
                : record.value("headIndex", composition.revision_clips.size() - 1);
    } else {
        composition.revision_clips.push_back(record.value("clips", json::array()));
    }
    // The store supplies these keys itself when it reads a composition back. createdAt and
    // updatedAt stay in the fields, where add_composition looks for them.
    for (const char* key : {"id", "chatId", "clips", "revisionClips", "headIndex", "headRevisionId",
                            "revision", "revisions"}) {
        composition.fields.erase(key);
    }
    return composition;
}

} // namespace

std::vector<std::int64_t> seed_chats(ChatStore& store, const json& seed) {
    if (!seed.is_object()) {
        throw std::invalid_argument("chat seed: the document must be an object");
    }
    std::vector<std::int64_t> ids;
    for (const auto& chat : list_member(seed, "chats")) {
        if (!chat.is_object()) {
            throw std::invalid_argument("chat seed: a chat must be an object");
        }
        std::optional<std::string> title;
        if (const auto found = chat.find("title"); found != chat.end() && found->is_string()) {
            title = found->get<std::string>();
        }
        const auto chat_id = store.create_chat(title);
        for (const auto& message : list_member(chat, "messages")) {
            // Metadata given as a string is stored unchanged, anything else as its JSON text; a
            // message without metadata gets {}.
            const auto metadata = message.value("metadata", json::object());
            store.append_message(
                chat_id, message.value("role", "user"), message.value("message", ""),
                metadata.is_string() ? metadata.get<std::string>() : metadata.dump());
        }
        if (const auto workflow = chat.find("workflow");
            workflow != chat.end() && workflow->is_object()) {
            // The seed is const, so the workflow is copied before its chatId is replaced by the id
            // just assigned.
            auto stored = *workflow;
            stored["chatId"] = chat_id;
            store.put_workflow(chat_id, stored);
        }
        for (const auto& record : list_member(chat, "compositions")) {
            store.add_composition(chat_id, composition_of(record));
        }
        ids.push_back(chat_id);
    }
    return ids;
}

// Well-formed JSON of the wrong shape still surfaces as the std::invalid_argument from seed_chats.
std::vector<std::int64_t> seed_chats_from_file(ChatStore& store,
                                               const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the chat seed " + file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = read_json(text.str());
    if (auto* error = std::get_if<JsonReadError>(&parsed)) {
        throw std::runtime_error("the chat seed " + file.string() +
                                 " is not JSON: " + error->message);
    }
    return seed_chats(store, std::get<json>(parsed));
}

} // namespace quillarby::sidecar
