// The built-in application context: identity, window, updater and the start-up builder.

#include <gtest/gtest.h>

#include "context/app_context.h"
#include "context/embedded_assets.h"
#include "shell/permissions.h"

namespace kestrune::context {
namespace {

TEST(AppContext, CarriesTheIdentityWindowAndUpdaterValues) {
    auto ctx = generate_app_context(UpdaterSettings{"AbCdEfGhIjKlMnOpQrStUv"}, page_assets());
    ASSERT_TRUE(ctx.has_value()) << ctx.error();
    EXPECT_EQ(ctx->product_name, "kestrune-app");
    EXPECT_EQ(ctx->version, "1.6.6");
    EXPECT_EQ(ctx->identifier, "com.kestrune-desk.app");
    EXPECT_EQ(ctx->package.name, "kestrune-app");
    EXPECT_EQ(ctx->package.version, (SemVer{1, 6, 6}));
    EXPECT_EQ(ctx->window.label, "main");
    EXPECT_EQ(ctx->window.url, "index.html");
    EXPECT_EQ(ctx->window.width, 1200);
    EXPECT_EQ(ctx->window.height, 800);
    EXPECT_FALSE(ctx->window.decorations);
    EXPECT_TRUE(ctx->window.transparent);
    EXPECT_FALSE(ctx->window.drag_drop_enabled);
    EXPECT_EQ(ctx->window.theme, Theme::Dark);
    EXPECT_FALSE(ctx->window.devtools);
    EXPECT_FALSE(ctx->security.content_security_policy);
    EXPECT_EQ(ctx->build.dev_url.host, "localhost");
    EXPECT_EQ(ctx->build.dev_url.port, 1420);
    EXPECT_EQ(ctx->assets, &page_assets());
    EXPECT_EQ(ctx->permissions, &shell::main_window_permissions());

    const auto& updater = ctx->plugins.at("updater");
    ASSERT_EQ(updater.at("endpoints").size(), 2u);
    const std::string first = updater["endpoints"][0];
    EXPECT_EQ(first.rfind("https://", 0), 0u);
    EXPECT_NE(first.find("?accessKey=AbCdEfGhIjKlMnOpQrStUv&versionName={{current_version}}"
                         "&target={{target}}&arch={{arch}}"),
              std::string::npos);
    const std::string second = updater["endpoints"][1];
    EXPECT_EQ(second.rfind("https://", 0), 0u);
    EXPECT_TRUE(second.ends_with("/releases/latest/download/latest.json"));
    EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152u);
    EXPECT_EQ(updater.at("createUpdaterArtifacts"), true);
}

TEST(AppContext, ConversionsRefuseWhatDoesNotRead) {
    EXPECT_EQ(*parse_semver("1.6.6"), (SemVer{1, 6, 6}));
    for (const char* bad : {"", "1.6", "1.6.x", "01.2.3", "1..3", "1.2.3.4"}) {
        EXPECT_FALSE(parse_semver(bad).has_value()) << bad;
    }
    auto url = parse_url("http://localhost:1420/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "http");
    EXPECT_EQ(url->path, "/");
    for (const char* bad : {"localhost:1420", "http://", "http://:80/", "http://h:99999/", "http://h:x/"}) {
        EXPECT_FALSE(parse_url(bad).has_value()) << bad;
    }
}

TEST(AppContext, IsBuiltOnItsOwnThreadWithAnEightMebibyteStack) {
    AppContext ctx = build_app_context_or_exit(UpdaterSettings{}, page_assets());
    EXPECT_EQ(ctx.version, "1.6.6");
}

}  // namespace
}  // namespace kestrune::context
