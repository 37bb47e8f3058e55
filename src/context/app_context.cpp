/*
 * Builds the application's start-up description from constants compiled in here plus the few
 * updater values that the settings supply. from_environment gathers those values,
 * generate_app_context combines them with the parsed version and development URL, and
 * build_app_context_or_exit runs that on a worker thread and hands over the finished context. The
 * parsers report failure through Result and TRY passes it up; the outermost function turns it into
 * a message and an exit.
 */
#include "context/app_context.h"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "context/page_files.h"

namespace kestrune::context {
namespace {

// This is 8,388,608 bytes. The failure message in build_app_context_or_exit spells the size out as
// text, so change both together.
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// Must stay three plain numbers: generate_app_context parses this text at start-up, and a form
// such as 1.6.6-beta would make parse_semver fail and stop the program.
constexpr const char* kVersion = "1.6.6";
constexpr const char* kDevUrl = "http://localhost:1420/";

// The update manifests: the update service (its access key is a setting) and the latest
// release of the project's repository. Both are HTTPS; the updater accepts nothing else.
constexpr const char* kUpdateServiceUrl = "https://updates.kestrune-desk.example/v1/manifest";
constexpr const char* kUpdateKeyParameter = "accessKey";
// The project's address comes from data/project.json, which the page reads as well.
constexpr const char* kReleasesUrl = "https://" KESTRUNE_PROJECT_HOST "/" KESTRUNE_PROJECT_OWNER
                                     "/" KESTRUNE_PROJECT_REPOSITORY "/releases/latest/download/latest.json";

// The minisign public key (Base64 of the key file's two lines) that every update must be
// signed with. Replacing the release key means building anew.
constexpr const char* kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMzcxM0REOUM0MkYyRjZCQQpSV1M2OXZKQ25OMFROMm00ODVsT0daeVN5U1d4K2"
    "ZRYmlrV0szOVhHKzVKTUhsTWlmZEtBRFBoRgo=";

// Accepts digits only, with no leading zero: 0 and 10 pass, while 01, an empty part, a sign or
// trailing characters fail. A number too large for 64 bits fails too, because from_chars reports
// it as out of range.
Result<std::uint64_t> parse_number(std::string_view s) {
    std::uint64_t v = 0;
    if (s.empty() || (s.size() > 1 && s[0] == '0')) return fail(fmt::format("invalid version number `{}`", s));
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return fail(fmt::format("invalid version number `{}`", s));
    return v;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    const auto a = text.find('.');
    const auto b = a == std::string_view::npos ? a : text.find('.', a + 1);
    if (b == std::string_view::npos) return fail(fmt::format("invalid version `{}`", text));
    auto major = parse_number(text.substr(0, a));
    auto minor = parse_number(text.substr(a + 1, b - a - 1));
    auto patch = parse_number(text.substr(b + 1));
    if (!major || !minor || !patch) return fail(fmt::format("invalid version `{}`", text));
    return SemVer{*major, *minor, *patch};
}

Result<Url> parse_url(std::string_view text) {
    const auto colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) return fail(fmt::format("invalid URL `{}`", text));
    Url url;
    url.scheme = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 3);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    // For kDevUrl the authority has its colon at 9, leaving host localhost and port 1420. Without
    // a colon the port stays 0, so callers see 0 both for a missing port and for an explicit one
    // of 0.
    const auto port_sep = authority.rfind(':');
    if (port_sep != std::string_view::npos) {
        const auto port = authority.substr(port_sep + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc{} || end != port.data() + port.size() || value > 65535 || port.empty()) {
            return fail(fmt::format("invalid URL `{}`", text));
        }
        url.port = static_cast<std::uint16_t>(value);
        authority = authority.substr(0, port_sep);
    }
    // Tested after the port is cut off, so an authority that is only a port, such as :80, is
    // refused as well.
    if (authority.empty()) return fail(fmt::format("invalid URL `{}`", text));
    url.host = std::string(authority);
    return url;
}

UpdaterSettings UpdaterSettings::from_environment() {
    UpdaterSettings s;
    if (const char* key = std::getenv("KESTRUNE_UPDATE_KEY")) s.access_key = key;
#if KESTRUNE_UPDATE_TRUST_FROM_ENVIRONMENT
    if (const char* list = std::getenv("KESTRUNE_UPDATE_ENDPOINTS")) {
        std::string_view rest = list;
        // Each pass takes the text up to the next comma and drops it from rest. The list a,,b
        // yields a and b because empty pieces are skipped; once no comma is left, rest becomes
        // empty and the loop ends.
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            if (auto one = rest.substr(0, comma); !one.empty()) s.endpoints.emplace_back(one);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    if (const char* key = std::getenv("KESTRUNE_UPDATE_PUBKEY")) s.pubkey = key;
#endif
    return s;
}

Result<AppContext> generate_app_context(const UpdaterSettings& settings, const PageFiles& page) {
    AppContext ctx;
    ctx.product_name = "kestrune-app";
    ctx.version = kVersion;
    ctx.identifier = "com.kestrune-desk.app";
    ctx.window.title = ctx.product_name;
    auto dev_url = TRY(parse_url(kDevUrl));
    ctx.build.dev_url = std::move(dev_url);
    ctx.bundle_icons = {"icons/ico.ico", "icons/32x32.png", "icons/128x128.png", "icons/256x256.png"};

    nlohmann::ordered_json updater = nlohmann::ordered_json::object();
    // Doubled braces are fmt's escape for a literal one, so {{{{target}}}} comes out as
    // {{target}}, a placeholder that stays in the URL text. The three single {} are filled in
    // here.
    updater["endpoints"] = nlohmann::ordered_json::array({
        fmt::format("{}?{}={}&versionName={{{{current_version}}}}&target={{{{target}}}}&arch={{{{arch}}}}",
                    kUpdateServiceUrl, kUpdateKeyParameter, settings.access_key),
        kReleasesUrl,
    });
    // Endpoints from the settings replace both built-in ones instead of joining them.
    if (!settings.endpoints.empty()) {
        updater["endpoints"] = nlohmann::ordered_json::array();
        for (const auto& e : settings.endpoints) updater["endpoints"].push_back(e);
    }
    updater["pubkey"] = settings.pubkey.empty() ? std::string(kUpdaterPublicKey) : settings.pubkey;
    updater["createUpdaterArtifacts"] = true;
    ctx.plugins = nlohmann::ordered_json::object();
    ctx.plugins["updater"] = std::move(updater);

    ctx.package.name = ctx.product_name;
    auto version = TRY(parse_semver(kVersion));
    ctx.package.version = version;
    ctx.package.authors = "kestrune-desk";
    ctx.package.crate_name = ctx.product_name;

    ctx.default_window_icon = default_window_icon();
    // Stores the address, not a copy, so the table must outlive the context and its copies.
    ctx.page_files = &page;
    return ctx;
}

AppContext build_app_context_or_exit(const UpdaterSettings& settings, const PageFiles& page) {
    // Shared by the two threads without a lock: only the worker touches result until pthread_join
    // returns, and the caller reads it after that. The struct can live on the caller's stack
    // because the caller waits for the join. An empty result means nothing was stored, as distinct
    // from a stored error.
    struct Job {
        const UpdaterSettings* settings;
        const PageFiles* page;
        std::optional<Result<AppContext>> result;
    } job{&settings, &page, std::nullopt};

    pthread_attr_t attr;
    pthread_t thread;
    bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kContextStack) == 0;
    started = started && pthread_create(
                             &thread, &attr,
                             [](void* arg) -> void* {
                                 auto* j = static_cast<Job*>(arg);
                                 pthread_setname_np(pthread_self(), "app-context");
                                 j->result.emplace(generate_app_context(*j->settings, *j->page));
                                 return nullptr;
                             },
                             &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        std::exit(101);
    }
    pthread_join(thread, nullptr);
    if (!job.result || !*job.result) {
        std::fprintf(stderr, "failed to create the generated application context: %s\n",
                     job.result ? job.result->error().c_str() : "the builder did not finish");
        std::exit(101);
    }
    // The first star opens the optional and the second the Result; the check above has ruled out
    // an empty or failed one.
    return std::move(**job.result);
}

}  // namespace kestrune::context
