#pragma once
// One HTTPS client kind (game client, wiki, updater): a libcurl share for connection,
// TLS-session and DNS reuse between its transfers, its root of trust (a PEM text or the
// system store), connect and total time-outs, a cap on the body, https only (for the
// address and every redirect) and never a proxy. Transfers abort when their task stops.
// Credentials travel as Basic authentication per request, never inside the address.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kestrune::net {

struct HttpsClientOptions {
    std::optional<std::string> root_ca_pem;  // none: the system's certificate store
    bool verify_host = true;                 // false: the chain alone proves the peer
    long connect_timeout_ms = 10'000;
    long total_timeout_ms = 60'000;
    // Ends a transfer that moves fewer than `low_speed_bytes` a second for `low_speed_seconds`
    // on end; 0 seconds: no such end.
    long low_speed_bytes = 1;
    long low_speed_seconds = 0;
    std::size_t max_body_bytes = 32u << 20;
    long max_redirects = 0;
    std::vector<std::string> default_headers;  // "Name: value", sent with every request
    long max_idle_connections = 0;             // kept for reuse; 0: curl's default
};

// Called now and then while the body arrives: bytes so far and the announced total.
using ProgressFn = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

enum class HttpsMethod { Get, Post, Patch };

struct BasicCredentials {
    std::string user;
    std::string password;
};

struct HttpsRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value", after the client's own
    HttpsMethod method = HttpsMethod::Get;
    std::string_view body = {};  // sent with POST and PATCH; its type goes in `headers`
    std::optional<BasicCredentials> credentials = std::nullopt;
};

struct HttpsResponse {
    enum class Outcome {
        Complete,     // the whole answer arrived
        BadRequest,   // the address is no https URL; nothing was sent
        NoAnswer,     // not connected, TLS refused or no answer head in time
        BadRedirect,  // a redirect beyond the limit or to another scheme
        BodyBroken,   // the head arrived; the body did not (cut, too slow, over the cap)
        Stopped,      // the running task was stopped
    };
    Outcome outcome = Outcome::NoAnswer;
    long status = 0;
    std::optional<std::string> content_type;  // the raw value of the final answer's header
    std::string body;
    std::string error;           // the cause when not Complete
    bool body_over_cap = false;  // BodyBroken because the body passed `max_body_bytes`
};

class HttpsClient {
public:
    [[nodiscard]] static Result<std::unique_ptr<HttpsClient>> create(HttpsClientOptions options);
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    // The request as a GET on the calling thread, whatever method it names (its body is not
    // sent); returns at once when `stop` fires.
    [[nodiscard]] HttpsResponse perform_as_get(const HttpsRequest& request, std::stop_token stop,
                                               const ProgressFn& progress = {}) const;

    // The same with the request's own method (and body).
    [[nodiscard]] HttpsResponse perform(const HttpsRequest& request, std::stop_token stop,
                                        const ProgressFn& progress = {}) const;

    struct Shared;

private:
    explicit HttpsClient(std::unique_ptr<Shared> shared);
    std::unique_ptr<Shared> shared_;
};

// The address as it may appear in a log line or an error text: without user-info, and cut
// to a bounded length.
[[nodiscard]] std::string redacted_url(std::string_view url);

}  // namespace kestrune::net
