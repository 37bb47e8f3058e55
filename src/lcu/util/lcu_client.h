#pragma once
// LCU_CLIENT: the game client's kind of the HTTPS client, shared by every request to it.
// It verifies the client's certificate chain against the root certificate (built in, or
// the PEM file named by KESTRUNE_LCU_CA_FILE) and gives each request 50 seconds in total.

#include <cstddef>
#include <memory>

#include "core/result.h"
#include "net/https_client.h"

namespace kestrune::lcu::util {

// No answer body is buffered beyond this: well above the largest real document (a full
// match-history page, the item list) or image, and a bound on what a misbehaving peer can
// make the process hold.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{32} << 20;

// The shared client, built on first use. A build that fails (an unreadable root
// certificate file) is tried again by the next request, so fixing the file needs no restart.
// Each request holds its own reference, so the client (its connections and TLS sessions)
// goes only after the last request that uses it, at exit too.
[[nodiscard]] Result<std::shared_ptr<const net::HttpsClient>> lcu_client();

// Drops the shared client so that the next request builds a new one (tests); a request
// still running finishes on the old one.
void reset_lcu_client_for_testing();

}  // namespace kestrune::lcu::util
