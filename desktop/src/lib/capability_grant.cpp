/*
 * Loads the grant from JSON and decides whether a page's call of an operation may run. A call
 * needs an allowing entry that fits its window and page origin, and no denying entry that fits as
 * well. Its arguments must then pass the entry's command scope, if it has one, and the group's
 * global scope, where that applies. Scope entries and window labels share the same wildcard
 * matching.
 */
#include "capability_grant.h"

#include <algorithm>
#include <stdexcept>

namespace quillarby::desktop {
namespace {

// Both lists must be present, even if empty, because `at` throws for a missing key.
Scope load_scope(const nlohmann::json& description) {
    Scope scope;
    for (const auto& entry : description.at("allow")) {
        scope.allow.push_back(entry);
    }
    for (const auto& entry : description.at("deny")) {
        scope.deny.push_back(entry);
    }
    return scope;
}

// Builds keys such as "group:operation" from the nested groups. Each operation gets its own copy
// of the entry, so a scope set later on one does not reach the others.
std::map<std::string, std::vector<GrantEntry>, std::less<>>
load_operations(const nlohmann::json& groups, const GrantEntry& entry,
                const std::set<std::string, std::less<>>& known_groups) {
    std::map<std::string, std::vector<GrantEntry>, std::less<>> operations;
    for (const auto& [group, names] : groups.items()) {
        if (!known_groups.contains(group)) {
            throw std::runtime_error("capability grant names an unknown group: " + group);
        }
        for (const auto& name : names) {
            operations[group + ":" + name.get<std::string>()].push_back(entry);
        }
    }
    return operations;
}

// Only the scope's string acts as a pattern; a "*" in the call's argument is plain text. Other
// types need JSON equality, so the string "1" does not match the number 1.
bool member_matches(const nlohmann::json& expected, const nlohmann::json& actual) {
    if (expected.is_string() && actual.is_string()) {
        return wildcard_match(expected.get_ref<const std::string&>(),
                              actual.get_ref<const std::string&>());
    }
    return expected == actual;
}

// Arguments that the entry does not mention are ignored, and an entry object without members
// matches every call whose arguments are an object.
bool entry_matches(const nlohmann::json& entry, const nlohmann::json& args) {
    if (!args.is_object()) {
        return false;
    }
    for (const auto& [key, expected] : entry.items()) {
        const auto actual = args.find(key);
        if (actual == args.end() || !member_matches(expected, *actual)) {
            return false;
        }
    }
    return true;
}

// A matching deny entry outweighs any allow entry, and an empty allow list admits nothing.
bool scope_admits(const Scope& scope, const nlohmann::json& args) {
    const auto matches = [&](const nlohmann::json& entry) { return entry_matches(entry, args); };
    return std::none_of(scope.deny.begin(), scope.deny.end(), matches) &&
           std::any_of(scope.allow.begin(), scope.allow.end(), matches);
}

// A global scope limits only the calls that carry one of the keys its entries name.
bool global_scope_applies(const Scope& scope, const nlohmann::json& args) {
    if (!args.is_object()) {
        return false;
    }
    const auto names_a_key_of_call = [&](const nlohmann::json& entry) {
        for (const auto& [key, value] : entry.items()) {
            if (args.contains(key)) {
                return true;
            }
        }
        return false;
    };
    // Keys of deny entries count too, so a call that carries only such a key must still match an
    // allow entry to pass.
    return std::any_of(scope.allow.begin(), scope.allow.end(), names_a_key_of_call) ||
           std::any_of(scope.deny.begin(), scope.deny.end(), names_a_key_of_call);
}

// An entry without window patterns admits no window.
bool entry_admits(const GrantEntry& entry, const CommandCaller& caller) {
    if (entry.local_only && !caller.local_page) {
        return false;
    }
    return std::any_of(
        entry.window_patterns.begin(), entry.window_patterns.end(),
        [&](const std::string& pattern) { return wildcard_match(pattern, caller.window_label); });
}

// Returns the first entry that fits, in list order, or null. The pointer refers into the table, so
// it holds only while the table is unchanged.
const GrantEntry*
admitting_entry(const std::map<std::string, std::vector<GrantEntry>, std::less<>>& table,
                std::string_view operation, const CommandCaller& caller) {
    const auto found = table.find(operation);
    if (found == table.end()) {
        return nullptr;
    }
    for (const auto& entry : found->second) {
        if (entry_admits(entry, caller)) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

bool wildcard_match(std::string_view pattern, std::string_view text) {
    // Greedy matching with one back-tracking point, the last "*" seen.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        // Tested before the literal comparison, so a "*" in the pattern is a wildcard even where
        // the text has a "*" too.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Lets the last "*" take one more character and retries. With "a*bc" and "abbc", the
            // "*" first takes nothing, "c" fails on the second "b", and the retry from there
            // matches.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Once the text is used up, the rest of the pattern may only be "*", each standing for
    // nothing.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The order matters: the groups must be known before the operations are loaded against them, and
// the allowed operations must exist before scopes are attached to them.
CapabilityGrant load_capability_grant(const nlohmann::json& description) {
    CapabilityGrant grant;
    grant.application_permissions = description.at("applicationPermissions").get<bool>();
    for (const auto& group : description.at("operationGroups")) {
        grant.operation_groups.insert(group.get<std::string>());
    }
    GrantEntry entry;
    entry.local_only = description.at("localPagesOnly").get<bool>();
    for (const auto& label : description.at("windows")) {
        entry.window_patterns.push_back(label.get<std::string>());
    }
    grant.allowed = load_operations(description.at("allow"), entry, grant.operation_groups);
    grant.denied = load_operations(description.at("deny"), entry, grant.operation_groups);
    for (const auto& [operation, number] : description.at("operationScopes").items()) {
        const auto found = grant.allowed.find(operation);
        if (found == grant.allowed.end()) {
            throw std::runtime_error("scope given to an operation that is not granted: " +
                                     operation);
        }
        // The scope number is not looked up here; `check_operation` refuses the call if no such
        // command scope exists.
        for (auto& granted : found->second) {
            granted.scope = number.get<std::uint64_t>();
        }
    }
    for (const auto& [number, scope] : description.at("commandScopes").items()) {
        grant.command_scopes[std::stoull(number)] = load_scope(scope);
    }
    for (const auto& [group, scope] : description.at("globalScopes").items()) {
        grant.global_scopes[group] = load_scope(scope);
    }
    return grant;
}

// The name is split at its first colon, and something must follow it: "group:" alone is not an
// operation.
bool is_operation_name(const CapabilityGrant& grant, std::string_view name) {
    const auto colon = name.find(':');
    return colon != std::string_view::npos && colon + 1 < name.size() &&
           grant.operation_groups.contains(name.substr(0, colon));
}

Result<> check_operation(const CapabilityGrant& grant, const CommandCaller& caller,
                         std::string_view operation, const nlohmann::json& args) {
    const std::string name(operation);
    const GrantEntry* entry = admitting_entry(grant.allowed, operation, caller);
    // Denial is checked for the same caller, so a denying entry for another window leaves this
    // call alone.
    if (entry == nullptr || admitting_entry(grant.denied, operation, caller) != nullptr) {
        if (!caller.local_page) {
            return failure("Command " + name + " is not allowed from a page outside the program");
        }
        return failure("Command " + name + " is not allowed in window \"" + caller.window_label +
                       "\"");
    }
    const std::string outside_scope =
        "Command " + name + " is not allowed with these arguments (outside its scope)";
    // An entry without a scope number puts no limit of its own on the arguments.
    if (entry->scope) {
        const auto scope = grant.command_scopes.find(*entry->scope);
        if (scope == grant.command_scopes.end() || !scope_admits(scope->second, args)) {
            return failure(outside_scope);
        }
    }
    const auto group = operation.substr(0, operation.find(':'));
    // This check comes on top of the command scope, so passing one does not excuse a call from the
    // other.
    if (const auto global = grant.global_scopes.find(group);
        global != grant.global_scopes.end() && global_scope_applies(global->second, args) &&
        !scope_admits(global->second, args)) {
        return failure(outside_scope);
    }
    return {};
}

} // namespace quillarby::desktop
