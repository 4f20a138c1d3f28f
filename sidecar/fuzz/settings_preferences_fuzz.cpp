// A PUT /settings/preferences body taken as the route takes it: read, checked, merged into the
// stored document, stored as text and answered. Bad bodies are validation errors (422), never
// another failure; a second identical save changes nothing.

#include "fuzz_check.h"
#include "http/validation.h"
#include "settings/preferences.h"

using namespace quillarby::sidecar;
using nlohmann::json;
using quillarby::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PreferencesSave save;
    try {
        save = parse_preferences_save(parse_json_body(quillarby::fuzz::text_of(data, size)));
    } catch (const ValidationError& error) {
        check(!error.issues().empty(), "a validation error without issues");
        // Answers are written with invalid UTF-8 replaced, as the server writes them.
        (void)validation_body(error.issues())
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return 0;
    }
    const json stored = merge_preferences(json::object(), save.sections);
    const std::string document = stored.dump();
    check(json::parse(document) == stored, "the stored document reads differently");
    check(merge_preferences(stored, save.sections) == stored, "saving twice changes the document");

    const std::string key = save.api_key.kind == ApiKeyChange::Kind::Set ? save.api_key.value : "";
    (void)preferences_view(stored, {key.empty() ? std::nullopt : std::optional(key), false}).dump();
    return 0;
}
