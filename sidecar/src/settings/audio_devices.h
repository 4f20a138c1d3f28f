#pragma once
// The audio devices the settings list. The stand-in opens no device for this: the lists come from
// its configuration (a JSON document), and are empty without one.

#include <filesystem>
#include <nlohmann/json.hpp>

namespace quillarby::sidecar {

/// {inputs, outputs, sampleRates, defaultLabel} read from `file`; entries of the wrong type are
/// left out. An empty path gives empty lists; an unreadable or malformed file throws ApiError.
nlohmann::json list_audio_devices(const std::filesystem::path& file);

} // namespace quillarby::sidecar
