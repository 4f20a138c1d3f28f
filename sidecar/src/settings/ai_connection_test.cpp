/*
 * Judges a provider form by its own values. The body is checked field by field, the base URL is
 * reduced to its host, and both meet in one condition that decides the answer. A field of the
 * wrong type throws, while a well-typed but unusable value gives ok = false.
 */
#include "settings/ai_connection_test.h"

#include "http/validation.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

std::string lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

/// The host of an http(s) URL, lower-cased; empty when the text is no such URL.
std::string host_of(std::string_view url) {
    const std::string text = lower(url);
    std::string_view rest;
    if (text.starts_with("https://"))
        rest = std::string_view(text).substr(8);
    else if (text.starts_with("http://"))
        rest = std::string_view(text).substr(7);
    else
        return {};
    const auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos ||
        authority.find(' ') != std::string_view::npos)
        return {};
    // An IPv6 address holds colons itself, so it is cut at its bracket instead: "[::1]:8080" gives
    // "[::1]", the form is_local compares with.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        return close == std::string_view::npos ? std::string()
                                               : std::string(authority.substr(0, close + 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

bool is_local(std::string_view host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

} // namespace

json answer_ai_test(const json& body, bool stored_key_configured) {
    require_object(body);
    const auto base = required_member(body, "apiBase", JsonKind::String).get<std::string>();
    const auto model = required_member(body, "model", JsonKind::String).get<std::string>();
    const json* verify = optional_member(body, "verifyTools", JsonKind::Boolean);
    bool key_given = false;
    bool key_cleared = false;
    // A null key means the stored one no longer counts; an empty text is treated like a missing
    // member, so a stored key still does.
    if (const auto key = body.find("apiKey"); key != body.end()) {
        if (key->is_null())
            key_cleared = true;
        else if (key->is_string())
            key_given = !key->get<std::string>().empty();
        else
            throw ValidationError("Input should be a valid string", json::array({"body", "apiKey"}),
                                  "string_type");
    }

    const std::string host = host_of(base);
    const bool has_key = key_given || (!key_cleared && stored_key_configured);
    const bool ok = !host.empty() && !model.empty() &&
                    model.find_first_not_of(' ') != std::string::npos &&
                    (has_key || is_local(host));
    json answer = {{"ok", ok}};
    if (ok) {
        const bool tools = verify != nullptr && verify->get<bool>();
        answer["toolCapability"] = {{"status", tools ? "native_tools_verified" : "unverified"}};
    }
    return answer;
}

} // namespace quillarby::sidecar
