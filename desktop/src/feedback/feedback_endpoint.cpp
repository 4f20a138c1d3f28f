/*
 * Chooses the feedback address and, separately, judges whether an address can be used. Choosing
 * does no checking, so its result may be empty or malformed until it has passed through
 * `usable_feedback_endpoint`.
 */
#include "feedback_endpoint.h"

#include <boost/url/parse.hpp>
#include <boost/url/scheme.hpp>
#include <charconv>

namespace quillarby::desktop::feedback {
namespace {

// An absent or empty port means the default one; any other must be 1 to 65535.
bool valid_port(std::string_view digits) {
    if (digits.empty()) {
        return true;
    }
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // `from_chars` stops at the first character that is not a digit, so the end check refuses
    // "80a"; a number too large for the type sets `error`.
    return error == std::errc() && end == digits.data() + digits.size() && value >= 1 &&
           value <= 65535;
}

} // namespace

std::string configured_feedback_endpoint(const AppConfig& config, const Environment& environment,
                                         bool test_build) {
    if (!test_build) {
        return config.feedback_endpoint;
    }
    if (const auto value = environment.variable(kFeedbackEndpointVariable)) {
        const auto utf8 = value->u8string();
        if (!utf8.empty()) {
            return std::string(utf8.begin(), utf8.end());
        }
    }
    // Reached in a test build when the variable is unset or empty.
    return config.feedback_endpoint;
}

std::optional<std::string> usable_feedback_endpoint(std::string_view address) {
    // `parse_uri` requires a scheme, so a relative address such as "/feedback" fails here.
    const auto parsed =
        boost::urls::parse_uri(boost::core::string_view(address.data(), address.size()));
    if (!parsed) {
        return std::nullopt;
    }
    const auto& url = *parsed;
    if (url.scheme_id() != boost::urls::scheme::https || !url.has_authority() ||
        url.has_userinfo() || url.encoded_host().empty()) {
        return std::nullopt;
    }
    if (!valid_port(url.port())) {
        return std::nullopt;
    }
    // Returns the text as given, not a normalised form.
    return std::string(address);
}

} // namespace quillarby::desktop::feedback
