/*
 * Downloads one wiki page and hands its text to the evaluator. Each call reads the address and an
 * optional root certificate from the environment, builds a fresh HTTPS client, performs one
 * request, decodes the body by the charset in its content type and passes the text on. No state
 * survives a call. Failures up to the end of the download carry the address in redacted form,
 * while evaluation errors are passed through unchanged.
 */
#include "fandom/fetch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "fandom/web_text.h"
#include "net/https_client.h"

namespace kestrune::fandom {
namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutMs = 15'000;
constexpr long kTotalTimeoutMs = 60'000;
constexpr std::size_t kMaxBodyBytes = std::size_t{32} << 20;
constexpr std::size_t kMaxCaFileBytes = std::size_t{1} << 20;

// An empty optional means that no file was named, which is a success. Only a named file that
// cannot be opened is an error, so a mistyped path does not quietly fall back to the system's
// store.
Result<std::optional<std::string>> load_root_ca() {
    const char* path = std::getenv(kFandomCaFileVariable);
    if (path == nullptr || *path == '\0') return std::optional<std::string>();  // the system's store
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(fmt::format("cannot read {}: {}", path, std::strerror(errno)));
    // The buffer starts at the cap and is then cut to gcount, the bytes really read. A short read
    // sets the stream's fail bit, which is expected here and therefore not tested.
    std::string pem(kMaxCaFileBytes, '\0');
    in.read(pem.data(), static_cast<std::streamsize>(pem.size()));
    pem.resize(static_cast<std::size_t>(in.gcount()));
    return std::optional<std::string>(std::move(pem));
}

// The HTTPS client's text: the kind, the address without credentials, then the cause.
std::string request_error(std::string_view kind, const std::string& url, std::string_view cause) {
    return fmt::format("{} for url ({}): {}", kind, net::redacted_url(url), cause);
}

}  // namespace

std::string fandom_url() {
    const char* url = std::getenv(kFandomUrlVariable);
    // A variable set to nothing counts as unset.
    return url != nullptr && *url != '\0' ? std::string(url) : std::string(kDefaultFandomUrl);
}

Result<AramBalanceMap> fetch_fandom_aram_data(std::stop_token stop) {
    return fetch_fandom_aram_data({}, std::move(stop));
}

Result<AramBalanceMap> fetch_fandom_aram_data(const PageEvaluation& evaluation, std::stop_token stop) {
    const std::string url = fandom_url();
    auto root_ca = load_root_ca();
    if (!root_ca) return fail(request_error("builder error", url, root_ca.error()));
    net::HttpsClientOptions options;
    options.root_ca_pem = std::move(*root_ca);
    options.connect_timeout_ms = kConnectTimeoutMs;
    options.total_timeout_ms = kTotalTimeoutMs;
    options.max_body_bytes = kMaxBodyBytes;
    options.max_redirects = kMaxRedirects;
    options.default_headers = {"Accept: */*"};
    auto client = net::HttpsClient::create(std::move(options));
    if (!client) return fail(request_error("builder error", url, client.error()));

    // Any status is read on: an error page simply has no script in it.
    net::HttpsResponse response = (*client)->perform_as_get({.url = url, .headers = {}}, stop);
    using Outcome = net::HttpsResponse::Outcome;
    // A stop during the request is reported like an unanswered one; the refresh loop tests its
    // token before it looks at the result.
    switch (response.outcome) {
        case Outcome::Complete: break;
        case Outcome::BadRequest: return fail(request_error("builder error", url, response.error));
        case Outcome::BadRedirect: return fail(request_error("error following redirect", url, response.error));
        case Outcome::NoAnswer:
        case Outcome::Stopped: return fail(request_error("error sending request", url, response.error));
        case Outcome::BodyBroken: return fail(request_error("request or response body error", url, response.error));
    }

    const std::string text = decode_text(response.body, encoding_for_label(charset_label(response.content_type)));
    // Only the decoded text is needed from here on, so the raw body is not held through the
    // evaluation.
    response.body = {};
    return evaluate_wiki_page(text, evaluation, std::move(stop));
}

}  // namespace kestrune::fandom
