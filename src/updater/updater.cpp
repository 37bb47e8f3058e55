/*
 * Finds, downloads and installs a newer release. Updater::check asks the endpoints in order until
 * one gives a valid manifest, and offers its release if it is above the running version.
 * Updater::download takes that offer, fetches the package while reporting progress and returns the
 * bytes once their signature holds; Updater::download_and_install passes them on to
 * replace_executable. The methods are const and share only the configuration, so everything about
 * a release travels in the Update.
 */
#include "updater/updater.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "core/log.h"
#include "net/https_client.h"
#include "updater/install.h"
#include "updater/manifest.h"
#include "updater/minisign.h"

namespace kestrune::updater {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::updater";
constexpr std::size_t kMaxManifestBytes = 1u << 20;
constexpr std::size_t kMaxRootCaBytes = 1u << 20;
constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutMs = 10'000;
// The low-speed bound ends a stalled or trickling download long before this.
constexpr long kPackageTotalTimeoutMs = 60L * 60 * 1000;

// The search goes on behind the inserted text, so a `to` that contains `from` cannot loop: "a"
// replaced by "aa" turns "a" into "aa" and ends. `from` must not be empty.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool is_https(std::string_view url) { return url.starts_with("https://"); }

Result<std::optional<std::string>> read_root_ca(const std::optional<std::filesystem::path>& file) {
    if (!file) return std::optional<std::string>{};
    std::ifstream in(*file, std::ios::binary);
    if (!in) return fail("cannot read the update server's root certificate");
    std::string pem;
    // One byte more than allowed, so that a file over the limit shows: a file of exactly 1,048,576
    // bytes passes, while 1,048,577 bytes read means too large.
    pem.resize(kMaxRootCaBytes + 1);
    in.read(pem.data(), static_cast<std::streamsize>(pem.size()));
    // A file shorter than the buffer sets the stream's fail bit, so the count of bytes read is
    // what matters here, not the state.
    pem.resize(static_cast<std::size_t>(in.gcount()));
    if (pem.size() > kMaxRootCaBytes) return fail("the update server's root certificate is too large");
    return std::optional<std::string>(std::move(pem));
}

// The endpoint's address never appears in a text: the first one carries an access key in its
// query. Endpoints are named by their place in the list.
std::string failure_text(const net::HttpsResponse& r) {
    using Outcome = net::HttpsResponse::Outcome;
    switch (r.outcome) {
        case Outcome::Complete: return fmt::format("the server answered with status {}", r.status);
        case Outcome::BadRequest: return fmt::format("the address is not usable: {}", r.error);
        case Outcome::Stopped: return "the check was stopped";
        default: return r.error;
    }
}

}  // namespace

// A key that is missing or of the wrong type leaves its default and is no error here; an empty
// `pubkey` is refused later by PublicKey::load. `target` and `arch` are not read from the section.
UpdaterConfig UpdaterConfig::from_context(const nlohmann::ordered_json& section, std::string current_version) {
    UpdaterConfig c;
    c.current_version = std::move(current_version);
    if (const auto e = section.find("endpoints"); e != section.end() && e->is_array()) {
        // Entries that are not texts are dropped and do not keep their place. If the first entry
        // is a number, the second becomes endpoint 1 and is the one that gets the access key.
        for (const auto& url : *e)
            if (url.is_string()) c.endpoints.push_back(url.get<std::string>());
    }
    if (const auto k = section.find("pubkey"); k != section.end() && k->is_string()) c.pubkey = k->get<std::string>();
    // getenv gives null for an unset variable, which must not reach the string. A variable set to
    // nothing leaves the key empty, and check then sends no header.
    if (const char* key = std::getenv("KESTRUNE_UPDATE_HEADER_KEY")) c.header_key = key;
#if KESTRUNE_UPDATE_TRUST_FROM_ENVIRONMENT
    if (const char* ca = std::getenv("KESTRUNE_UPDATE_CA_FILE"); ca != nullptr && *ca != '\0') c.root_ca_file = ca;
#endif
    return c;
}

Result<std::optional<Update>> Updater::check(std::chrono::milliseconds timeout, std::stop_token stop) const {
    net::HttpsClientOptions options;
    options.root_ca_pem = TRY(read_root_ca(config_.root_ca_file));
    // A short timeout also shortens the connect phase: 5,000 ms gives 5,000, while 30,000 ms gives
    // the usual 10,000.
    options.connect_timeout_ms = std::min<long>(kConnectTimeoutMs, static_cast<long>(timeout.count()));
    options.total_timeout_ms = static_cast<long>(timeout.count());
    options.max_body_bytes = kMaxManifestBytes;
    options.max_redirects = kMaxRedirects;
    const auto client = TRY(net::HttpsClient::create(std::move(options)));

    const std::string platform = this->platform();
    // Stands only when the list is empty. Each failing endpoint overwrites it, so the final error
    // tells the last failure and the log has the others.
    std::string last_error = "no update endpoint is configured";
    std::optional<Manifest> found;
    // Ends at the first valid manifest, even if its release is not newer; later endpoints are then
    // not asked.
    for (std::size_t i = 0; i < config_.endpoints.size() && !found; ++i) {
        std::string url = config_.endpoints[i];
        if (!is_https(url)) {
            last_error = "an update endpoint is not an https address";
            KLOG_WARN(kLogTarget, "Update endpoint {} refused: not https", i + 1);
            continue;
        }
        replace_all(url, "{{current_version}}", config_.current_version);
        replace_all(url, "{{target}}", config_.target);
        replace_all(url, "{{arch}}", config_.arch);
        net::HttpsRequest request{std::move(url), {}};
        // Tied to the place in the list: if the first endpoint is refused or fails, the next ones
        // are asked without the key.
        if (i == 0 && !config_.header_key.empty()) request.headers.push_back("X-AccessKey: " + config_.header_key);

        const net::HttpsResponse r = client->perform_as_get(request, stop);
        // A stop ends the whole check instead of moving on to the next endpoint.
        if (r.outcome == net::HttpsResponse::Outcome::Stopped) return fail("the update check was stopped");
        // Only 200 counts as an answer with a manifest; a 204, for one, is a failure and the next
        // endpoint is tried.
        if (r.outcome != net::HttpsResponse::Outcome::Complete || r.status != 200) {
            last_error = failure_text(r);
            KLOG_WARN(kLogTarget, "Update endpoint {} failed: {}", i + 1, last_error);
            continue;
        }
        auto manifest = parse_manifest(r.body, platform);
        if (!manifest) {
            last_error = manifest.error();
            KLOG_WARN(kLogTarget, "Update endpoint {} gave no valid manifest: {}", i + 1, last_error);
            continue;
        }
        found = std::move(*manifest);
    }
    if (!found) return fail(fmt::format("Could not fetch a valid release JSON from the remote: {}", last_error));

    const auto current = TRY(Version::parse(config_.current_version));
    // Strictly above. With 1.7.0 running, 1.7.1 is offered, but 1.7.0, 1.7.0+build and
    // 1.7.0-beta.1 are not.
    if (!(found->version > current)) return std::optional<Update>{};
    Update u;
    u.current_version = config_.current_version;
    // Rebuilt from the parsed fields: "v1.7.1+build" becomes "1.7.1". The manifest's own wording
    // stays in `raw_json`.
    u.version = found->version.text();
    u.date = std::move(found->pub_date);
    u.body = std::move(found->notes);
    u.raw_json = std::move(found->raw);
    u.download_url = std::move(found->url);
    u.signature = std::move(found->signature);
    KLOG_INFO(kLogTarget, "Release {} is offered (running {})", u.version, u.current_version);
    return std::optional<Update>(std::move(u));
}

Result<std::string> Updater::download(const Update& update, const DownloadProgress& progress,
                                      std::stop_token stop) const {
    // A missing or broken key refuses every update, before anything is fetched.
    const auto key = TRY(PublicKey::load(config_.pubkey));
    // This address comes from the manifest, so the check of the endpoints has not covered it.
    if (!is_https(update.download_url)) return fail("the update package address is not an https address");
    net::HttpsClientOptions options;
    options.root_ca_pem = TRY(read_root_ca(config_.root_ca_file));
    options.connect_timeout_ms = kConnectTimeoutMs;
    options.total_timeout_ms = kPackageTotalTimeoutMs;
    options.low_speed_bytes = config_.package_low_speed_bytes;
    options.low_speed_seconds = config_.package_low_speed_seconds;
    options.max_body_bytes = config_.max_package_bytes;
    options.max_redirects = kMaxRedirects;
    const auto client = TRY(net::HttpsClient::create(std::move(options)));

    bool started = false;
    // Bytes already passed on to `progress`. The client reports running totals while listeners get
    // differences: totals of 1000, 1000 and 2500 become chunks of 1000 and 1500.
    std::uint64_t reported = 0;
    auto emit_start = [&](std::optional<std::uint64_t> total) {
        started = true;
        if (progress) progress({DownloadEvent::Kind::Started, total, 0});
    };
    auto emit_chunk = [&](std::uint64_t received) {
        if (received <= reported) return;
        if (progress) progress({DownloadEvent::Kind::Progress, std::nullopt, received - reported});
        reported = received;
    };
    net::ProgressFn on_progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        // Started must come before any chunk, and only once, with the total known at the first
        // report.
        if (!started) emit_start(total);
        emit_chunk(received);
    };
    net::HttpsResponse r = client->perform_as_get(net::HttpsRequest{update.download_url, {}}, stop, on_progress);
    if (r.outcome == net::HttpsResponse::Outcome::Stopped) return fail("the download was stopped");
    if (r.outcome != net::HttpsResponse::Outcome::Complete) {
        return fail(fmt::format("the update download failed: {}", r.error));
    }
    if (r.status != 200)
        return fail(fmt::format("the update download failed: the server answered with status {}", r.status));
    // Covers a download without any progress report. The next line sends what is still unreported,
    // so that the chunks add up to the size of the body.
    if (!started) emit_start(r.body.size());
    emit_chunk(r.body.size());
    // Sent before the signature check: it means that the bytes have arrived, not that the release
    // is accepted. A listener must wait for the method's result.
    if (progress) progress({DownloadEvent::Kind::Finished, std::nullopt, 0});

    if (auto verified = key.verify(r.body, update.signature); !verified) {
        KLOG_WARN(kLogTarget, "Release {} refused: {}", update.version, verified.error());
        return fail(verified.error());
    }
    // `body` is a member, so without the move the whole package would be copied.
    return std::move(r.body);
}

Result<Installed> Updater::download_and_install(const Update& update, const std::filesystem::path& executable,
                                                const DownloadProgress& progress, std::stop_token stop) const {
    // A failed download or signature returns here, before the executable is touched.
    const auto bytes = TRY(download(update, progress, stop));
    auto installed = TRY(replace_executable(executable, bytes));
    KLOG_INFO(kLogTarget, "Release {} is installed", update.version);
    // The caller needs this afterwards, for drop_previous once the new program runs or
    // restore_previous if it does not.
    return installed;
}

}  // namespace kestrune::updater
