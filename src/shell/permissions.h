#pragma once
// The grants of the shell's own operations ("plugin:<area>|<operation>") to the page. The
// manifests and the main window's capability are data (permissions_data.cpp); resolving
// them gives the grant table, the command scopes and the global scopes, once, at start.
// The system's own commands are not checked here.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kestrune::shell {

// Where the calling content comes from: the page the program serves itself, or anywhere else.
enum class Origin { Local, Remote };

struct Caller {
    std::string_view window;   // the window's label
    std::string_view webview;  // the view's label
    Origin origin = Origin::Remote;
};

struct ScopeEntry {
    std::string url;  // a URL pattern; "*" matches any run of characters
    bool operator==(const ScopeEntry&) const = default;
};

struct Scope {
    std::vector<ScopeEntry> allow;
    std::vector<ScopeEntry> deny;
    bool operator==(const Scope&) const = default;
};

struct Grant {
    Origin origin = Origin::Local;
    std::vector<std::string> windows;   // label patterns
    std::vector<std::string> webviews;  // label patterns
    std::optional<std::uint32_t> command_scope;
};

// ---- the data the table is resolved from ----

struct ManifestPermission {
    std::string name;                // "allow-close", "default" (a set when `members` is set)
    std::vector<std::string> allow;  // operations
    std::vector<std::string> deny;
    std::vector<std::string> members;      // for a set: permission names, "area:name" for another area
    std::vector<std::string> scope_allow;  // URL patterns of a permission that holds a scope
    bool is_set = false;
};

struct Manifest {
    std::string area;          // "core:window", "opener"
    std::string command_area;  // the area in operation names: "window", "opener"
    std::vector<ManifestPermission> permissions;
};

struct CapabilityEntry {
    std::string area;
    std::string permission;
    std::vector<std::string> scope_allow;  // a scope of the entry's own
    std::vector<std::string> scope_deny;
};

struct Capability {
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    bool local = true;
    std::vector<std::string> remote_urls;
    std::vector<CapabilityEntry> entries;
};

class PermissionTable {
public:
    [[nodiscard]] static Result<PermissionTable> resolve(std::span<const Manifest> manifests,
                                                         const Capability& capability);

    // The scopes the operation sees when the caller may run it (its matching grants' command
    // scopes and its area's global scope), or the refusal text, which names the operation.
    [[nodiscard]] Result<Scope> authorize(std::string_view operation, const Caller& caller) const;

    [[nodiscard]] const std::map<std::string, std::vector<Grant>, std::less<>>& grants() const { return grants_; }
    [[nodiscard]] const std::map<std::string, std::vector<Grant>, std::less<>>& denied() const { return denied_; }
    [[nodiscard]] const std::map<std::uint32_t, Scope>& command_scopes() const { return command_scopes_; }
    [[nodiscard]] const std::map<std::string, Scope, std::less<>>& global_scopes() const { return global_scopes_; }

private:
    PermissionTable() = default;
    std::map<std::string, std::vector<Grant>, std::less<>> grants_;
    std::map<std::string, std::vector<Grant>, std::less<>> denied_;
    std::map<std::uint32_t, Scope> command_scopes_;
    std::map<std::string, Scope, std::less<>> global_scopes_;
};

// The manifests of the shell's areas and plugins, and the capability of window "main".
[[nodiscard]] std::span<const Manifest> shell_manifests();
[[nodiscard]] const Capability& main_window_capability();

// The resolved table of window "main", built on first use.
[[nodiscard]] const PermissionTable& main_window_permissions();

// True when the URL matches an allow pattern of the scope and no deny pattern.
[[nodiscard]] bool url_in_scope(const Scope& scope, std::string_view url);

// A pattern where "*" matches any run of characters (none included) and all else is literal.
[[nodiscard]] bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace kestrune::shell
