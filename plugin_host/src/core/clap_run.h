#pragma once

#include "clap_abi.h"
#include "format_runs.h"
#include "host_services.h"

#include <string>

namespace quillarby::plugin_host {

inline constexpr std::uint32_t max_clap_classes = 20000;
inline constexpr std::size_t max_clap_class_id_bytes = 2048;
inline constexpr std::size_t max_clap_features_read = 128;

// "Instrument|Synth" when a feature is exactly "instrument", else "Fx"; then "|" and each
// feature (at most the first 128).
std::string clap_category(const char* const* features);

// Lists the classes of a loaded CLAP module or captures one class's editor; returns the classes
// array text. Failures are thrown as Failure; nothing is torn down after one.
std::string run_clap_module(LoaderPlatform& platform, MonotonicClock& clock, ModuleHandle module,
                            const std::u16string& module_path, bool capture,
                            const std::string& class_id, const CaptureCallback& capture_callback,
                            const StageRecorder& stage_recorder);

} // namespace quillarby::plugin_host
