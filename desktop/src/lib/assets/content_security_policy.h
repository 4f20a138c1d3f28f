#pragma once
// A content security policy as a list of directives, read from and written back to its text.

#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

struct PolicyDirective {
    std::string name;
    std::vector<std::string> sources;
    bool operator==(const PolicyDirective&) const = default;
};

using ContentSecurityPolicy = std::vector<PolicyDirective>;

/// Splits `text` at ";" into directives; in each, the first word is the name and the rest are
/// its sources. Empty directives are skipped.
ContentSecurityPolicy parse_content_security_policy(std::string_view text);

/// Each directive as its name and its sources separated by spaces; directives joined by "; ".
std::string format_content_security_policy(const ContentSecurityPolicy& policy);

/// The directive named `name`, appended empty when the policy lacks it.
PolicyDirective& directive_named(ContentSecurityPolicy& policy, std::string_view name);

} // namespace quillarby::desktop
