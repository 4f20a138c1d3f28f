/*
 * Turns two JSON texts into the AppContext. build_app_context passes the embedded texts to
 * build_app_context_from, which reads the configuration, the package and the grant and then adds
 * icon and assets. Required keys are read with at(), which throws when a key is absent, and get()
 * throws on a wrong type, so a bad document yields an exception and no partly filled context.
 * build_app_context_on_thread turns such an exception into a program stop.
 */
#include "app_context.h"

#include "embedded_config.h"
#include "json_document.h"
#include "large_stack_thread.h"
#include "stop_program.h"

#include <stdexcept>
#include <utility>

namespace quillarby::desktop {
namespace {

using nlohmann::json;

// Rejects arrays, strings and other non-objects as well as text that does not parse, so the
// loaders can look up members by key. The name in `what` only goes into the error message.
json parse_builtin(std::string_view text, std::string_view what) {
    auto document = parse_json_document(text);
    if (!document || !document->is_object()) {
        throw std::runtime_error("the built-in " + std::string(what) + " is not a JSON object");
    }
    return std::move(*document);
}

std::vector<std::string> texts(const json& list) {
    return list.get<std::vector<std::string>>();
}

// The width key decides: without it the size is absent even if a height is given, and with it a
// missing height throws from at().
std::optional<LogicalSize> optional_size(const json& window, const char* width,
                                         const char* height) {
    if (!window.contains(width)) {
        return std::nullopt;
    }
    return LogicalSize{window.at(width).get<double>(), window.at(height).get<double>()};
}

// always_on_top and skip_taskbar are not read from the JSON and keep their default of false.
WindowDefinition load_window(const json& window) {
    WindowDefinition definition;
    definition.label = window.at("label").get<std::string>();
    definition.page = window.at("page").get<std::string>();
    definition.title = window.at("title").get<std::string>();
    definition.size = {window.at("width").get<double>(), window.at("height").get<double>()};
    definition.min_size = optional_size(window, "minWidth", "minHeight");
    definition.max_size = optional_size(window, "maxWidth", "maxHeight");
    definition.centered = window.at("centered").get<bool>();
    if (window.contains("backgroundColor")) {
        // The conversion reads four elements in the order red, green, blue, alpha and throws when
        // the array is shorter; [16, 24, 32, 255] gives an opaque colour.
        const auto rgba = window.at("backgroundColor").get<std::array<std::uint8_t, 4>>();
        definition.background_color = Rgba{rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    definition.created_at_start = window.at("createdAtStart").get<bool>();
    definition.visible = window.at("visible").get<bool>();
    definition.decorations = window.at("decorations").get<bool>();
    definition.transparent = window.at("transparent").get<bool>();
    definition.resizable = window.at("resizable").get<bool>();
    definition.maximizable = window.at("maximizable").get<bool>();
    definition.minimizable = window.at("minimizable").get<bool>();
    definition.closable = window.at("closable").get<bool>();
    definition.focus = window.at("focus").get<bool>();
    definition.focusable = window.at("focusable").get<bool>();
    definition.shadow = window.at("shadow").get<bool>();
    definition.file_drop_enabled = window.at("fileDropEnabled").get<bool>();
    return definition;
}

SemVer parse_version(const std::string& text) {
    auto version = parse_semver(text);
    if (!version) {
        throw std::runtime_error("the built-in version is not a semantic version: " + text);
    }
    return std::move(*version);
}

void check_dev_url(const std::string& url) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        throw std::runtime_error("the development server address is not an http URL: " + url);
    }
}

AppConfig load_config(const json& document) {
    AppConfig config;
    config.product_name = document.at("productName").get<std::string>();
    config.version = document.at("version").get<std::string>();
    config.identifier = document.at("identifier").get<std::string>();
    for (const auto& window : document.at("windows")) {
        config.windows.push_back(load_window(window));
    }
    const auto& security = document.at("security");
    config.security.content_security_policy =
        security.at("contentSecurityPolicy").get<std::string>();
    config.security.rewrite_policy_for_pages = security.at("rewritePolicyForPages").get<bool>();
    config.security.asset_protocol_enabled = security.at("assetProtocolEnabled").get<bool>();
    config.security.freeze_prototype = security.at("freezePrototype").get<bool>();
    config.dev_url = document.at("build").at("devUrl").get<std::string>();
    check_dev_url(config.dev_url);
    config.frontend_dist = document.at("build").at("frontendDist").get<std::string>();
    config.bundle_icons = texts(document.at("bundle").at("icons"));
    config.external_binaries = texts(document.at("bundle").at("externalBin"));
    config.plugin_settings = document.at("plugins");
    // The feedback section and the endpoint in it are both optional, and either one missing leaves
    // the address empty. A section that is not an object still throws from value().
    if (const auto feedback = document.find("feedback"); feedback != document.end()) {
        config.feedback_endpoint = feedback->value("endpoint", std::string());
    }
    return config;
}

// The version comes from the top level of the document, the same text load_config stores unparsed,
// so text that is no semantic version passes there and throws here.
PackageInfo load_package(const json& document) {
    const auto& package = document.at("package");
    return PackageInfo{package.at("name").get<std::string>(),
                       parse_version(document.at("version").get<std::string>()),
                       package.at("authors").get<std::string>(),
                       package.at("description").get<std::string>(),
                       package.at("packageName").get<std::string>()};
}

} // namespace

// The pointer refers into `windows`, so it is valid only while that vector lives and is not
// changed. With duplicate labels the first definition wins.
const WindowDefinition* AppConfig::window(std::string_view label) const {
    for (const auto& definition : windows) {
        if (definition.label == label) {
            return &definition;
        }
    }
    return nullptr;
}

AppContext build_app_context_from(std::string_view config_json, std::string_view grant_json,
                                  std::shared_ptr<const AssetProvider> assets) {
    const json config = parse_builtin(config_json, "configuration");
    AppContext context;
    context.config = load_config(config);
    context.package = load_package(config);
    context.grant = load_capability_grant(parse_builtin(grant_json, "capability grant"));
    context.default_window_icon = default_window_icon();
    context.assets = std::move(assets);
    return context;
}

AppContext build_app_context(std::shared_ptr<const AssetProvider> assets) {
    return build_app_context_from(embedded::kAppConfigJson, embedded::kCapabilitiesJson,
                                  std::move(assets));
}

AppContext build_app_context_on_thread(std::function<AppContext()> builder) {
    std::optional<AppContext> context;
    std::string build_error;
    // The lambda fills two locals of this function by reference, which works because the call
    // waits for the thread. It is noexcept, so an escaping exception would end the program through
    // std::terminate; the catch-all keeps throws of other types from getting that far.
    auto ran = run_on_thread_with_stack(kContextThreadStackBytes, [&]() noexcept {
        try {
            context.emplace(builder());
        } catch (const std::exception& error) {
            build_error = error.what();
        } catch (...) {
            build_error = "unknown error";
        }
    });
    if (!ran) {
        stop_program(ran.error());
    }
    // An empty context marks a failed builder, even when the exception's message is empty.
    // stop_program must not return, since the dereference below needs a value.
    if (!context) {
        stop_program(build_error +
                     "\nthe generated application context failed during its creation");
    }
    return std::move(*context);
}

} // namespace quillarby::desktop
