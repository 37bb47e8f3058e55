// The main window's grants as resolved from the manifests and the capability, and the
// check every shell operation passes.

#include <gtest/gtest.h>

#include "shell/permissions.h"

namespace kestrune::shell {
namespace {

const Caller kMain{"main", "main", Origin::Local};

// Pins the whole resolved table, so a permission gained or lost in a manifest or the capability
// shows up here as a changed count.
TEST(PermissionTable, ResolvesToTheGrantTable) {
    const PermissionTable& t = main_window_permissions();
    EXPECT_EQ(t.grants().size(), 109u);
    EXPECT_TRUE(t.denied().empty());
    int two = 0;
    for (const auto& [op, grants] : t.grants()) {
        ASSERT_FALSE(grants.empty()) << op;
        for (const Grant& g : grants) {
            EXPECT_EQ(g.origin, Origin::Local) << op;
            EXPECT_EQ(g.windows, std::vector<std::string>{"main"}) << op;
            // The grants name no webview, so it is the window and the origin that decide who gets
            // through.
            EXPECT_TRUE(g.webviews.empty()) << op;
        }
        if (grants.size() == 2) ++two;
    }
    // These six are the process restart and the five HTTP operations, each looked at more closely
    // below.
    EXPECT_EQ(two, 6);
    const auto& restart = t.grants().at("plugin:process|restart");
    ASSERT_EQ(restart.size(), 2u);
    // Two grants need not mean a scope: neither of the restart's grants carries one.
    EXPECT_FALSE(restart[0].command_scope || restart[1].command_scope);

    // The order of this list matters: scope numbers start at 1 and follow it, so "fetch" has scope
    // 1 and "fetch_cancel_body" has scope 5.
    const char* http[] = {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"};
    for (std::uint32_t i = 0; i < 5; ++i) {
        const auto& g = t.grants().at(std::string("plugin:http|") + http[i]);
        ASSERT_EQ(g.size(), 2u) << http[i];
        // One grant is plain and the other carries the scope; their order in the vector is part of
        // what is checked.
        EXPECT_FALSE(g[0].command_scope.has_value());
        EXPECT_EQ(g[1].command_scope, i + 1) << http[i];
        // Each operation has its own numbered scope, although all five hold the same single
        // allowed pattern and deny nothing.
        EXPECT_EQ(t.command_scopes().at(i + 1), (Scope{{{"https://*"}}, {}}));
    }
    // A global scope is keyed by its area instead of a number, and only the opener has one.
    ASSERT_EQ(t.global_scopes().size(), 1u);
    EXPECT_EQ(t.global_scopes().at("opener"), (Scope{{{"mailto:*"}, {"tel:*"}, {"http://*"}, {"https://*"}}, {}}));

    // Counts the operations of one area. The closing "|" in the prefix keeps an area from also
    // counting another whose name merely begins with the same letters.
    auto count = [&](std::string_view area) {
        int n = 0;
        for (const auto& [op, grants] : t.grants())
            n += op.starts_with(std::string("plugin:") + std::string(area) + "|");
        return n;
    };
    // The thirteen counts add up to the 109 operations checked above, so a granted operation
    // outside these areas would break the sum.
    EXPECT_EQ(count("window"), 34);
    EXPECT_EQ(count("webview"), 4);
    EXPECT_EQ(count("app"), 7);
    EXPECT_EQ(count("event"), 4);
    EXPECT_EQ(count("path"), 8);
    EXPECT_EQ(count("image"), 5);
    EXPECT_EQ(count("resources"), 1);
    EXPECT_EQ(count("menu"), 22);
    EXPECT_EQ(count("tray"), 11);
    EXPECT_EQ(count("updater"), 4);
    EXPECT_EQ(count("process"), 2);
    EXPECT_EQ(count("opener"), 2);
    EXPECT_EQ(count("http"), 5);
}

TEST(PermissionTable, AllowsTheGrantedAndRefusesTheRest) {
    const PermissionTable& t = main_window_permissions();
    for (const char* op :
         {"plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|close",
          "plugin:window|start_dragging", "plugin:app|version", "plugin:app|name", "plugin:process|exit",
          "plugin:process|restart", "plugin:updater|install", "plugin:updater|check",
          "plugin:updater|download_and_install", "plugin:opener|open_url", "plugin:event|listen"}) {
        EXPECT_TRUE(t.authorize(op, kMain).has_value()) << op;
    }
    // Operations of known areas that were not granted, an area that does not exist and a name
    // without the plugin prefix all get the same refusal, which repeats the operation's name.
    for (const char* op :
         {"plugin:window|set_title", "plugin:window|set_size", "plugin:window|center", "plugin:window|unminimize",
          "plugin:window|start_resize_dragging", "plugin:opener|open_path", "plugin:nothing|here", "get_config"}) {
        auto r = t.authorize(op, kMain);
        ASSERT_FALSE(r.has_value()) << op;
        EXPECT_EQ(r.error(), std::string(op) + " not allowed");
    }
}

TEST(PermissionTable, AnotherWindowOrARemoteOriginGetsNothing) {
    const PermissionTable& t = main_window_permissions();
    // Each caller is tried against every granted operation. "Main" differs from the granted window
    // only in its capital letter, so names are compared by case, and the matching second field
    // does not help it. The third caller has the right names but a remote origin.
    for (const Caller& c : {Caller{"second", "second", Origin::Local}, Caller{"Main", "main", Origin::Local},
                            Caller{"main", "main", Origin::Remote}, Caller{"", "", Origin::Local}}) {
        for (const auto& [op, grants] : t.grants()) {
            EXPECT_FALSE(t.authorize(op, c).has_value()) << op << " " << c.window;
        }
    }
}

TEST(PermissionTable, OperationsSeeTheirScopes) {
    const PermissionTable& t = main_window_permissions();
    auto fetch = t.authorize("plugin:http|fetch", kMain);
    ASSERT_TRUE(fetch);
    // The fetch scope allows https alone. The opener's global scope does allow http, but it must
    // not leak into another area.
    EXPECT_TRUE(url_in_scope(*fetch, "https://example.org/x"));
    EXPECT_FALSE(url_in_scope(*fetch, "http://example.org/x"));

    auto open = t.authorize("plugin:opener|open_url", kMain);
    ASSERT_TRUE(open);
    for (const char* url : {"https://github.com/x", "http://a", "mailto:a@b.c", "tel:+123"}) {
        EXPECT_TRUE(url_in_scope(*open, url)) << url;
    }
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "HTTPS://x", ""}) {
        EXPECT_FALSE(url_in_scope(*open, url)) << url;
    }
    auto minimize = t.authorize("plugin:window|minimize", kMain);
    ASSERT_TRUE(minimize);
    // An operation without any scope is still authorized; its empty allow list is not a refusal.
    EXPECT_TRUE(minimize->allow.empty());
}

TEST(PermissionTable, DenialsWinAndSetsResolveInOrder) {
    // The manifest has one permission that allows x, one that denies the same x, and a set whose
    // only member is itself.
    std::vector<Manifest> manifests = {{"a",
                                        "a",
                                        {[] {
                                             ManifestPermission p;
                                             p.name = "allow-x";
                                             p.allow = {"x"};
                                             return p;
                                         }(),
                                         [] {
                                             ManifestPermission p;
                                             p.name = "deny-x";
                                             p.deny = {"x"};
                                             return p;
                                         }(),
                                         [] {
                                             ManifestPermission p;
                                             p.name = "loop";
                                             p.members = {"loop"};
                                             p.is_set = true;
                                             return p;
                                         }()}}};
    // The window "win" matches "w*" and allow-x is granted, so the denial is what refuses the
    // call, and it does so although it comes second.
    Capability cap{{"w*"}, {}, true, {}, {{"a", "allow-x", {}, {}}, {"a", "deny-x", {}, {}}}};
    auto t = PermissionTable::resolve(manifests, cap);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->authorize("plugin:a|x", Caller{"win", "", Origin::Local}).has_value());

    // A set that contains itself must end in an error instead of being followed forever. A
    // permission the manifest does not have is an error too, not silently left out.
    Capability looping{{"w"}, {}, true, {}, {{"a", "loop", {}, {}}}};
    EXPECT_FALSE(PermissionTable::resolve(manifests, looping).has_value());
    Capability unknown{{"w"}, {}, true, {}, {{"a", "nope", {}, {}}}};
    EXPECT_FALSE(PermissionTable::resolve(manifests, unknown).has_value());
}

// A pattern has to cover the whole text, so "main" does not match "main2", while a star may stand
// for nothing. In "aXbYbc" the first star can take "X" and the second "Yb", which needs a matcher
// that does not settle for the first "b" it finds.
TEST(GlobMatch, StarsMatchAnyRun) {
    EXPECT_TRUE(glob_match("main", "main"));
    EXPECT_FALSE(glob_match("main", "main2"));
    EXPECT_TRUE(glob_match("*", ""));
    EXPECT_TRUE(glob_match("a*b*c", "aXbYbc"));
    EXPECT_FALSE(glob_match("a*b", "ac"));
}

}  // namespace
}  // namespace kestrune::shell
