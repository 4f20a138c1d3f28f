/*
 * Turns JSON request bodies into typed values and throws a ValidationError at the first field that
 * does not fit. Most readers first require the body to be an object, then fetch each member with
 * the kind it must have, then test sizes and values. These checks cover only what the body itself
 * can show; whether a channel or a range exists in the sound is decided by render_clip().
 */
#include "render/transfer_request.h"

#include "http/validation.h"

#include <cmath>
#include <set>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// The highest index accepted. The lists of channels and roles may therefore hold 1024 entries, one
// more than this number.
constexpr int kMaxChannel = 1023;
constexpr std::size_t kMaxListed = 1000;
constexpr std::size_t kMaxRoleBytes = 64;
constexpr std::size_t kMaxQueryBytes = 2000;

[[noreturn]] void invalid(std::string_view key, const std::string& why, const char* type) {
    throw ValidationError(why, {"body", key}, type);
}

bool flag(const json& body, std::string_view key) {
    const json* value = optional_member(body, key, JsonKind::Boolean);
    return value != nullptr && value->get<bool>();
}

// Keeps the given order and any duplicates, and lets an empty list through; callers that need more
// test it themselves.
std::vector<std::int64_t> positive_ids(const json& list, std::string_view key) {
    if (list.size() > kMaxListed) {
        invalid(key, "List should have at most " + std::to_string(kMaxListed) + " items",
                "too_long");
    }
    std::vector<std::int64_t> ids;
    for (const auto& item : list) {
        // The kind is tested first, since get() would turn 1.5 into 1 without complaint. An
        // unsigned number too large for 64 signed bits turns negative in the conversion,
        // 18446744073709551615 becoming -1, and is refused as well.
        if (!item.is_number_integer() || item.get<std::int64_t>() < 1) {
            invalid(key, "Input should be a list of positive integers", "list_type");
        }
        ids.push_back(item.get<std::int64_t>());
    }
    return ids;
}

double seconds(const json& body, std::string_view key) {
    const double value = required_member(body, key, JsonKind::Number).get<double>();
    if (!std::isfinite(value)) {
        invalid(key, "Input should be a finite number", "finite_number");
    }
    return value;
}

} // namespace

RenderOptions read_render_options(const json& body) {
    require_object(body);
    RenderOptions options;
    if (const json* channels = optional_member(body, "channels", JsonKind::Array)) {
        if (channels->size() > kMaxChannel + 1) {
            invalid("channels", "Too many channels", "too_long");
        }
        for (const auto& item : *channels) {
            if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
                item.get<std::int64_t>() > kMaxChannel) {
                invalid("channels", "Input should be a list of channel numbers from 0",
                        "list_type");
            }
            // Fits an int after the range test. Duplicates and order are left alone here, because
            // render_clip() puts the channels into a sorted set.
            options.channels.push_back(item.get<int>());
        }
    }
    // The roles are checked for shape only; RenderOptions has no field for them.
    if (const json* roles = optional_member(body, "channelRoles", JsonKind::Array)) {
        if (roles->size() > kMaxChannel + 1) {
            invalid("channelRoles", "Too many channel roles", "too_long");
        }
        for (const auto& item : *roles) {
            if (!item.is_string() || item.get_ref<const std::string&>().size() > kMaxRoleBytes) {
                invalid("channelRoles", "Input should be a list of short texts", "list_type");
            }
        }
    }
    options.mono = flag(body, "mono");
    options.reverse = flag(body, "reverse");
    return options;
}

// Only finite numbers are required here. A negative start, or an end before the start, passes and
// is answered by render_clip() as BadRange.
RenderOptions read_selection_options(const json& body) {
    RenderOptions options = read_render_options(body);
    options.start_seconds = seconds(body, "startSeconds");
    options.end_seconds = seconds(body, "endSeconds");
    return options;
}

std::vector<std::int64_t> read_asset_ids(const json& body) {
    require_object(body);
    const auto ids = positive_ids(required_member(body, "assetIds", JsonKind::Array), "assetIds");
    if (ids.empty()) {
        invalid("assetIds", "List should have at least 1 item", "too_short");
    }
    // A set drops repeats, so a smaller set reveals them: 3, 5, 3 gives two entries against three.
    if (std::set<std::int64_t>(ids.begin(), ids.end()).size() != ids.size()) {
        invalid("assetIds", "Sound ids should be distinct", "value_error");
    }
    return ids;
}

void check_learning_fields(const json& body) {
    if (const json* query = optional_member(body, "query", JsonKind::String);
        query != nullptr && query->get_ref<const std::string&>().size() > kMaxQueryBytes) {
        invalid("query", "Text should have at most " + std::to_string(kMaxQueryBytes) + " bytes",
                "string_too_long");
    }
    if (const json* above = optional_member(body, "previewedAboveIds", JsonKind::Array)) {
        // Called for its checks alone; the ids are dropped, and an empty list is accepted.
        positive_ids(*above, "previewedAboveIds");
    }
}

std::string read_project_path(const json& body) {
    require_object(body);
    return required_member(body, "path", JsonKind::String).get<std::string>();
}

} // namespace quillarby::sidecar
