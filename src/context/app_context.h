#pragma once
// The built-in description of the application that the shell needs before it starts:
// identity, the one window, build and security sections, the updater's configuration, the
// package information, the default window icon and the page table. Fixed when the program
// is built; nothing changes it at run time.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/window_icon.h"
#include "core/result.h"

namespace kestrune::context {

class PageFiles;

enum class Theme { Light, Dark };

struct WindowConfig {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title = "kestrune-app";
    int width = 1200;
    int height = 800;
    // The smallest size the record page is laid out for; below it the cards would break.
    int min_width = 1000;
    int min_height = 640;
    bool center = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = false;
    bool transparent = true;
    bool shadow = true;
    Theme theme = Theme::Dark;
    bool drag_drop_enabled = false;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    bool javascript_enabled = true;
    bool devtools = false;
};

struct Url {
    std::string scheme;
    std::string host;
    std::uint16_t port = 0;
    std::string path;
};

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    bool operator==(const SemVer&) const = default;
};

struct BuildConfig {
    Url dev_url;                            // only a development build would load from there
    std::string frontend_dist = "../dist";  // the page's build output, embedded at build time
};

struct SecurityConfig {
    // No content-security policy and no extra headers: the page is served as built.
    bool content_security_policy = false;
    bool freeze_prototype = false;
    bool asset_protocol_enabled = false;  // the shell's own file-serving scheme
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string crate_name;
};

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    WindowConfig window;
    BuildConfig build;
    std::vector<std::string> bundle_icons;
    SecurityConfig security;
    nlohmann::ordered_json plugins;  // {"updater": {...}}
    PackageInfo package;
    WindowIcon default_window_icon;  // the pixels stay where they lie in the executable
    const PageFiles* page_files = nullptr;
};

// What the context takes from the settings (environment variables with built-in defaults).
struct UpdaterSettings {
    std::string access_key;  // KESTRUNE_UPDATE_KEY
    // For tests against a local update server, read only in a build with tests; empty: the
    // built-in values, which a build without tests always has.
    std::vector<std::string> endpoints;  // KESTRUNE_UPDATE_ENDPOINTS, comma-separated
    std::string pubkey;                  // KESTRUNE_UPDATE_PUBKEY

    [[nodiscard]] static UpdaterSettings from_environment();
};

// Assembles the context. Fails only when a built-in value does not convert.
[[nodiscard]] Result<AppContext> generate_app_context(const UpdaterSettings& settings, const PageFiles& page);

[[nodiscard]] Result<SemVer> parse_semver(std::string_view text);
[[nodiscard]] Result<Url> parse_url(std::string_view text);

// Runs `generate_app_context` on a thread of its own with an 8 MiB stack and waits for it.
// Writes the start-up failure to standard error and ends the process with status 101 when
// the thread cannot start or the context cannot be built.
[[nodiscard]] AppContext build_app_context_or_exit(const UpdaterSettings& settings, const PageFiles& page);

}  // namespace kestrune::context
