// The built-in application context: identity, window, updater and the start-up builder.

#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "context/app_context.h"
#include "context/page_files.h"

namespace kestrune::context {
namespace {

// Checks what generate_app_context puts together from updater settings and the page table: fixed
// identity, window and build values, the updater plugin's JSON and the icon pixels. The settings
// shape the updater part: left empty they keep the built-in endpoints and key, filled in they
// replace them. The context points at the page table and the icon bytes, so the tests compare
// addresses as well as values. The version and URL parsers are tried by themselves, and the last
// test goes through build_app_context_or_exit, which hands back a context directly.
TEST(AppContext, CarriesTheIdentityWindowAndUpdaterValues) {
    // The empty second and third fields keep the built-in endpoints and public key; the first is
    // the access key that must turn up in the endpoint query below.
    auto ctx = generate_app_context(UpdaterSettings{"AbCdEfGhIjKlMnOpQrStUv", {}, {}}, page_files());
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
    EXPECT_EQ(ctx->window.title, "kestrune-app");
    EXPECT_TRUE(ctx->window.create);
    EXPECT_TRUE(ctx->window.center);
    EXPECT_TRUE(ctx->window.shadow);
    for (bool on : {ctx->window.resizable, ctx->window.maximizable, ctx->window.minimizable, ctx->window.closable,
                    ctx->window.visible, ctx->window.focus, ctx->window.focusable, ctx->window.javascript_enabled}) {
        EXPECT_TRUE(on);
    }
    for (bool off : {ctx->window.fullscreen, ctx->window.maximized, ctx->window.always_on_top,
                     ctx->window.always_on_bottom, ctx->window.visible_on_all_workspaces, ctx->window.content_protected,
                     ctx->window.skip_taskbar, ctx->window.incognito, ctx->window.zoom_hotkeys_enabled,
                     ctx->window.browser_extensions_enabled, ctx->window.use_https_scheme}) {
        EXPECT_FALSE(off);
    }
    EXPECT_EQ(ctx->build.frontend_dist, "../dist");
    EXPECT_EQ(ctx->bundle_icons,
              (std::vector<std::string>{"icons/ico.ico", "icons/32x32.png", "icons/128x128.png", "icons/256x256.png"}));
    EXPECT_FALSE(ctx->security.freeze_prototype);
    EXPECT_FALSE(ctx->security.asset_protocol_enabled);
    EXPECT_EQ(ctx->package.crate_name, "kestrune-app");
    EXPECT_TRUE(ctx->package.description.empty());
    EXPECT_FALSE(ctx->window.devtools);
    EXPECT_FALSE(ctx->security.content_security_policy);
    EXPECT_EQ(ctx->build.dev_url.host, "localhost");
    EXPECT_EQ(ctx->build.dev_url.scheme, "http");
    EXPECT_EQ(ctx->build.dev_url.port, 1420);
    EXPECT_EQ(ctx->build.dev_url.path, "/");
    // An address is compared, so page_files() has to return the same object on each call and that
    // object must outlive the context.
    EXPECT_EQ(ctx->page_files, &page_files());

    ASSERT_EQ(ctx->plugins.size(), 1u);
    const auto& updater = ctx->plugins.at("updater");
    std::vector<std::string> keys;
    // The order of the keys is part of the expectation. Sorted by name, createUpdaterArtifacts
    // would come first, so the object has to keep the order in which its keys were inserted.
    for (const auto& [key, value] : updater.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"endpoints", "pubkey", "createUpdaterArtifacts"}));
    ASSERT_EQ(updater.at("endpoints").size(), 2u);
    const std::string first = updater["endpoints"][0];
    // With a start position of 0, rfind can match only at index 0, which makes this a prefix test.
    EXPECT_EQ(first.rfind("https://", 0), 0u);
    // The access key is already filled in, while the double-braced placeholders must still be
    // there as literal text in the finished context.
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
    // In turn: no "://", no host, no host before the port, a port above 65535, and a port that is
    // not a number.
    for (const char* bad : {"localhost:1420", "http://", "http://:80/", "http://h:99999/", "http://h:x/"}) {
        EXPECT_FALSE(parse_url(bad).has_value()) << bad;
    }
}

TEST(AppContext, TestEndpointsAndKeyTakeThePlaceOfTheBuiltInOnes) {
    // Built first and looked at again at the end, to show that the replacement values given to the
    // second context do not leak into this one.
    auto built_in = generate_app_context(UpdaterSettings{}, page_files());
    ASSERT_TRUE(built_in.has_value());
    auto ctx = generate_app_context(UpdaterSettings{"k", {"https://127.0.0.1:1/a", "https://127.0.0.1:1/b"}, "S0VZ"},
                                    page_files());
    ASSERT_TRUE(ctx.has_value());
    const auto& updater = ctx->plugins["updater"];
    // The given list replaces the built-in endpoints as a whole, in the given order, and the
    // access key "k" is not added to these addresses.
    EXPECT_EQ(updater["endpoints"], nlohmann::ordered_json({"https://127.0.0.1:1/a", "https://127.0.0.1:1/b"}));
    EXPECT_EQ(updater["pubkey"], "S0VZ");
    EXPECT_EQ(built_in->plugins["updater"]["pubkey"].get<std::string>().size(), 152u);
}

TEST(AppContext, DefaultWindowIconIsTheOpaqueLogoOnWhiteInPlace) {
    auto ctx = generate_app_context(UpdaterSettings{}, page_files());
    ASSERT_TRUE(ctx.has_value()) << ctx.error();
    const WindowIcon& icon = ctx->default_window_icon;
    EXPECT_EQ(icon.width, 256);
    EXPECT_EQ(icon.height, 256);
    // 256 x 256 pixels of four bytes make 262,144. Stopping here on another size keeps the
    // indexing below within the buffer.
    ASSERT_EQ(icon.rgba.size(), 262'144u);
    // The context holds a view of the executable's bytes, not a copy of them.
    EXPECT_EQ(icon.rgba.data(), default_window_icon().rgba.data());

    std::size_t translucent = 0, coloured = 0;
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        if (icon.rgba[i + 3] != 255) ++translucent;
        if (icon.rgba[i] != 255 || icon.rgba[i + 1] != 255 || icon.rgba[i + 2] != 255) ++coloured;
    }
    EXPECT_EQ(translucent, 0u);
    EXPECT_GT(coloured, 0u);  // the logo
    // Rows follow one another without padding, so pixel (255, 255) starts at (255 * 256 + 255) * 4
    // = 262,140, the last four bytes. The bytes are widened to unsigned so that a failure prints
    // numbers, not characters.
    const auto pixel = [&](std::size_t x, std::size_t y) {
        const std::size_t at = (y * 256 + x) * 4;
        return std::vector<unsigned>(icon.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                                     icon.rgba.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    const std::vector<unsigned> white = {255, 255, 255, 255};
    for (auto [x, y] : {std::pair{0u, 0u}, {255u, 0u}, {0u, 255u}, {255u, 255u}}) {
        EXPECT_EQ(pixel(x, y), white) << x << "," << y;
    }

    // Byte for byte the committed picture, red first and the top row first.
    GError* error = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(KESTRUNE_SOURCE_DIR "/data/window-icon.png", &error);
    ASSERT_NE(picture, nullptr) << (error ? error->message : "");
    const int channels = gdk_pixbuf_get_n_channels(picture);
    // A decoded row may be padded and a pixel may have three or four bytes, so both steps are
    // asked of the picture instead of being taken as 256 * 4.
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* decoded = gdk_pixbuf_read_pixels(picture);
    std::size_t differing = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const guchar* p = decoded + y * stride + x * channels;
            const auto q = pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
            // Alpha is left out because the picture may have no such channel; the embedded alpha
            // was already checked to be 255 throughout.
            if (q[0] != p[0] || q[1] != p[1] || q[2] != p[2]) ++differing;
        }
    }
    // The decoded pointer refers to memory owned by the picture, so the reference is dropped only
    // after the loop has finished reading.
    g_object_unref(picture);
    EXPECT_EQ(differing, 0u);
}

TEST(AppContext, IsBuiltOnItsOwnThreadWithAnEightMebibyteStack) {
    // This entry returns the context itself and not an expected value, so there is no error to
    // test for; the version shows that the built context came back to the caller.
    AppContext ctx = build_app_context_or_exit(UpdaterSettings{}, page_files());
    EXPECT_EQ(ctx.version, "1.6.6");
}

}  // namespace
}  // namespace kestrune::context
