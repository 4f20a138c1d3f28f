#pragma once
// The capability grant of the program's pages: which framework and plug-in operations
// ("group:operation") a window may call, and the scopes that limit spawning and the opener.
// The program's own commands are outside the grant.

#include "command.h"
#include "host_types.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

struct GrantEntry {
    /// Only pages served by the program's own asset protocol.
    bool local_only = true;
    /// Window labels the entry admits; "*" in a pattern matches any run of characters.
    std::vector<std::string> window_patterns;
    /// The command scope that further limits the operation, if any.
    std::optional<std::uint64_t> scope;
};

/// Two lists of JSON objects. An object matches a call when each of its members equals the
/// call's argument of that name (a string member with "*" matches as a pattern).
struct Scope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

struct CapabilityGrant {
    /// Off: the program's own commands are not subject to the grant.
    bool application_permissions = false;
    std::map<std::string, std::vector<GrantEntry>, std::less<>> allowed;
    std::map<std::string, std::vector<GrantEntry>, std::less<>> denied;
    std::map<std::uint64_t, Scope> command_scopes;
    /// By plug-in (group) name; a global scope limits only calls that carry one of its keys.
    std::map<std::string, Scope, std::less<>> global_scopes;
    /// The groups of the framework and its registered plug-ins: a name "group:operation" of one
    /// of them is an operation (granted or not); any other unknown name is no command at all.
    std::set<std::string, std::less<>> operation_groups;
};

/// Builds the grant from its JSON description (desktop/config/capabilities.json); throws
/// `std::runtime_error` or a JSON error when the description is malformed.
CapabilityGrant load_capability_grant(const nlohmann::json& description);

/// True when `name` has the form "group:operation" with a known group.
bool is_operation_name(const CapabilityGrant& grant, std::string_view name);

/// Checks a page's call of an operation: nothing when it may run, else the refusal text.
Result<> check_operation(const CapabilityGrant& grant, const CommandCaller& caller,
                         std::string_view operation, const nlohmann::json& args);

/// Wildcard match where "*" stands for any run of characters (also none).
bool wildcard_match(std::string_view pattern, std::string_view text);

} // namespace quillarby::desktop
