/*
 * Turns permission manifests and a capability into a lookup table, then answers from it whether a
 * caller may run an operation and with which URL patterns. resolve follows every capability entry
 * down through nested sets to plain permissions and files grants under full operation names.
 * authorize checks denials first, then merges the scopes of the grants that match the caller, and
 * url_in_scope tests a URL against the result. The table holds its own copies of the strings, so
 * it does not need the manifests afterwards.
 */
#include "shell/permissions.h"

#include <fmt/format.h>

namespace kestrune::shell {
namespace {

// The pointer aims into the manifest and is good only as long as that is; null means no such name.
const ManifestPermission* find_permission(const Manifest& m, std::string_view name) {
    for (const ManifestPermission& p : m.permissions) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// "area:name" names a permission of another manifest; a bare name one of the same manifest.
std::pair<std::string_view, std::string_view> split_member(std::string_view area, std::string_view member) {
    // The last colon splits, because area names hold colons themselves: core:window:default gives
    // core:window and default.
    const auto colon = member.rfind(':');
    if (colon == std::string_view::npos) return {area, member};
    return {member.substr(0, colon), member.substr(colon + 1)};
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative wildcard match with one back-track point.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        // The wildcard test comes before the literal one, or a star in the text would use up the
        // pattern's star as a plain character.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Mismatch after a star: let the star take one more character and retry what follows
            // it. For a*c on acbc, the first c matches too early; the star then takes c and b, and
            // the last c completes the match.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool url_in_scope(const Scope& scope, std::string_view url) {
    // Denials win over any allow pattern, and a scope without allow patterns lets no URL through.
    for (const ScopeEntry& e : scope.deny) {
        if (glob_match(e.url, url)) return false;
    }
    for (const ScopeEntry& e : scope.allow) {
        if (glob_match(e.url, url)) return true;
    }
    return false;
}

Result<PermissionTable> PermissionTable::resolve(std::span<const Manifest> manifests, const Capability& capability) {
    PermissionTable table;
    std::uint32_t next_scope = 1;

    auto make_grant = [&](std::optional<std::uint32_t> scope) {
        Grant g;
        g.origin = Origin::Local;
        g.windows.assign(capability.windows.begin(), capability.windows.end());
        g.webviews.assign(capability.webviews.begin(), capability.webviews.end());
        g.command_scope = scope;
        return g;
    };

    // Visits a permission or set; sets stand for their members in order.
    auto visit = [&](auto&& self, std::string_view area, std::string_view name, const CapabilityEntry& entry,
                     int depth) -> Result<void> {
        // Entries start at depth 0 and each nested set adds one, so a set that contains itself
        // ends in an error instead of endless recursion.
        if (depth > 16) return fail(fmt::format("permission set {}:{} refers to itself", area, name));
        const Manifest* m = nullptr;
        for (const Manifest& candidate : manifests) {
            if (candidate.area == area) m = &candidate;
        }
        if (!m) return fail(fmt::format("unknown permission area {}", area));
        const ManifestPermission* p = find_permission(*m, name);
        if (!p) return fail(fmt::format("unknown permission {}:{}", area, name));
        if (p->is_set) {
            for (std::string_view member : p->members) {
                auto [member_area, member_name] = split_member(area, member);
                TRY_VOID(self(self, member_area, member_name, entry, depth + 1));
            }
            return ok();
        }
        // A permission without operations adds its patterns to the whole area, so they apply to
        // every granted operation there, whichever entry granted it.
        if (p->allow.empty() && p->deny.empty()) {
            if (!p->scope_allow.empty()) {
                Scope& global = table.global_scopes_[std::string(m->command_area)];
                for (std::string_view url : p->scope_allow) global.allow.push_back({std::string(url)});
            }
            return ok();
        }
        std::optional<std::uint32_t> scope;
        if (!entry.scope_allow.empty() || !entry.scope_deny.empty()) {
            scope = next_scope++;
            Scope& s = table.command_scopes_[*scope];
            for (std::string_view url : entry.scope_allow) s.allow.push_back({std::string(url)});
            for (std::string_view url : entry.scope_deny) s.deny.push_back({std::string(url)});
        }
        // The key uses the command area, not the manifest's area: minimize of core:window is filed
        // as plugin:window|minimize. Repeated grants add up in the list.
        for (std::string_view op : p->allow) {
            table.grants_[fmt::format("plugin:{}|{}", m->command_area, op)].push_back(make_grant(scope));
        }
        for (std::string_view op : p->deny) {
            table.denied_[fmt::format("plugin:{}|{}", m->command_area, op)].push_back(make_grant(scope));
        }
        return ok();
    };

    for (const CapabilityEntry& entry : capability.entries) {
        TRY_VOID(visit(visit, entry.area, entry.permission, entry, 0));
    }
    return table;
}

Result<Scope> PermissionTable::authorize(std::string_view operation, const Caller& caller) const {
    auto matches = [&](const Grant& g) {
        // Grants are made for local content and Caller starts as remote, so a caller whose origin
        // was never set matches nothing.
        if (g.origin != caller.origin) return false;
        for (const std::string& w : g.windows) {
            if (glob_match(w, caller.window)) return true;
        }
        for (const std::string& v : g.webviews) {
            if (glob_match(v, caller.webview)) return true;
        }
        return false;
    };
    auto refused = [&] { return fail(fmt::format("{} not allowed", operation)); };

    if (auto d = denied_.find(operation); d != denied_.end()) {
        for (const Grant& g : d->second) {
            if (matches(g)) return refused();
        }
    }
    auto it = grants_.find(operation);
    if (it == grants_.end()) return refused();

    Scope scopes;
    bool granted = false;
    for (const Grant& g : it->second) {
        if (!matches(g)) continue;
        granted = true;
        // A grant without a scope adds no patterns, but it does not lift those of another matching
        // grant.
        if (g.command_scope) {
            if (auto s = command_scopes_.find(*g.command_scope); s != command_scopes_.end()) {
                scopes.allow.insert(scopes.allow.end(), s->second.allow.begin(), s->second.allow.end());
                scopes.deny.insert(scopes.deny.end(), s->second.deny.begin(), s->second.deny.end());
            }
        }
    }
    if (!granted) return refused();

    // "plugin:<area>|<op>": the area's global scope joins the command scopes.
    const auto colon = operation.find(':');
    // For plugin:opener|open_url the colon is at 6 and the bar at 13, so the six characters
    // between them, opener, are the key.
    const auto bar = operation.find('|');
    if (colon != std::string_view::npos && bar != std::string_view::npos && bar > colon) {
        if (auto g = global_scopes_.find(operation.substr(colon + 1, bar - colon - 1)); g != global_scopes_.end()) {
            scopes.allow.insert(scopes.allow.end(), g->second.allow.begin(), g->second.allow.end());
            scopes.deny.insert(scopes.deny.end(), g->second.deny.begin(), g->second.deny.end());
        }
    }
    return scopes;
}

const PermissionTable& main_window_permissions() {
    // The data is fixed; a failure to resolve it is a build fault that the unit tests catch,
    // and then the window is granted nothing rather than the process ending.
    static const PermissionTable table = [] {
        auto resolved = PermissionTable::resolve(shell_manifests(), main_window_capability());
        if (resolved) return std::move(*resolved);
        // The constructor is private, so the empty table also comes from resolve, which has
        // nothing to fail on without entries.
        return std::move(*PermissionTable::resolve({}, Capability{}));
    }();
    return table;
}

}  // namespace kestrune::shell
