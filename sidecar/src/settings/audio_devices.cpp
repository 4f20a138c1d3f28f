/*
 * Builds the audio device answer from a JSON file. An empty path gives empty lists, and a file
 * that cannot be read as a JSON object throws an ApiError. Inside a valid object, missing or
 * wrongly typed parts are left out without an error, so a returned answer has the same four
 * members in each case.
 */
#include "settings/audio_devices.h"

#include "http/response.h"

#include <fstream>
#include <sstream>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

json strings_of(const json& document, const char* key) {
    json names = json::array();
    const auto found = document.find(key);
    if (found == document.end() || !found->is_array())
        return names;
    for (const auto& entry : *found) {
        if (entry.is_string() && !entry.get<std::string>().empty())
            names.push_back(entry);
    }
    return names;
}

json rates_of(const json& document) {
    json rates = json::array();
    const auto found = document.find("sampleRates");
    if (found == document.end() || !found->is_array())
        return rates;
    for (const auto& entry : *found) {
        // The type test must come first, since get would throw on a text entry. 44100 is kept,
        // while 0, 768001 and the floating-point 48000.0 are dropped.
        if (entry.is_number_integer() && entry.get<std::int64_t>() > 0 &&
            entry.get<std::int64_t>() <= 768000)
            rates.push_back(entry);
    }
    return rates;
}

} // namespace

json list_audio_devices(const std::filesystem::path& file) {
    if (file.empty())
        return {{"inputs", json::array()},
                {"outputs", json::array()},
                {"sampleRates", json::array()},
                {"defaultLabel", ""}};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value, which the next check turns
    // into the ApiError.
    const json document = json::parse(text.str(), nullptr, false);
    if (!in || document.is_discarded() || !document.is_object())
        throw ApiError(http::status::internal_server_error, "audio_devices_unavailable",
                       "The audio device list could not be read.");
    const auto label = document.find("defaultLabel");
    return {{"inputs", strings_of(document, "inputs")},
            {"outputs", strings_of(document, "outputs")},
            {"sampleRates", rates_of(document)},
            {"defaultLabel", label != document.end() && label->is_string() ? *label : json("")}};
}

} // namespace quillarby::sidecar
