#pragma once
// LCU_CLIENT: the one HTTPS client for every request to the game client. It shares its
// connections and TLS sessions between all transfers, verifies the client's certificate
// chain against the root certificate (built in, or the PEM file named by
// KESTRUNE_LCU_CA_FILE), never uses a proxy, and gives each request 50 seconds in total.

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/result.h"
#include "lcu/util/lcu_auth.h"

namespace kestrune::lcu::util {

enum class Method { Get, Post, Patch };

struct HttpRequest {
    Method method = Method::Get;
    std::string url;
    const LcuAuth* auth = nullptr;
    std::string_view body;  // sent as application/json for POST and PATCH
};

struct HttpResponse {
    enum class Outcome {
        Complete,    // the whole answer arrived
        NoAnswer,    // not sent, not connected or no answer head in time
        BodyBroken,  // the head (and status) arrived, reading the body failed
        Stopped,     // the running task was stopped
    };
    Outcome outcome = Outcome::NoAnswer;
    long status = 0;
    std::string body;
    std::optional<std::string> content_type;  // the raw value of the first such header
    std::string error;                        // the transfer's description when not Complete
    long connections_opened = 0;
};

class LcuClient {
public:
    ~LcuClient();
    LcuClient(const LcuClient&) = delete;
    LcuClient& operator=(const LcuClient&) = delete;

    // Runs one transfer on the calling thread; returns at once when `stop` fires.
    [[nodiscard]] HttpResponse perform(const HttpRequest& request, std::stop_token stop) const;

    struct Shared;

private:
    friend Result<std::unique_ptr<LcuClient>> build_lcu_client();
    explicit LcuClient(std::unique_ptr<Shared> shared);
    std::unique_ptr<Shared> shared_;
};

[[nodiscard]] Result<std::unique_ptr<LcuClient>> build_lcu_client();

// The shared client, built on first use. A build that fails (an unreadable root
// certificate file) is tried again by the next request, so fixing the file needs no restart.
[[nodiscard]] Result<const LcuClient*> lcu_client();

// Drops the shared client so that the next request builds a new one (tests; no request
// may be running).
void reset_lcu_client_for_testing();

}  // namespace kestrune::lcu::util
