#pragma once
// The process-wide credential store: filled from the client's command line on first use,
// re-read at most once a second after a failed request. Both go through one shared process
// scan whose outcome, found or not, answers every caller for a second.

#include <string>
#include <string_view>

#include "core/result.h"
#include "lcu/util/lcu_auth.h"

namespace kestrune::lcu::util {

// A copy of the stored credentials; while the store is empty, the outcome of the shared
// scan (a fresh one when the last is a second old).
[[nodiscard]] Result<LcuAuth> get_auth();

// Re-reads the credentials when a second or more has passed since the last re-read (the
// first call of a process only starts that clock) and returns what is then stored.
Result<LcuAuth> refresh_auth();

// The request address: "https://127.0.0.1:{port}/{path}" with the path's leading "/"
// removed. The credentials travel as Basic authentication, never inside the address.
[[nodiscard]] std::string build_url(const LcuAuth& auth, std::string_view path);

// Empties the store, forgets the refresh clock, the last scan and the remembered pid (tests).
void reset_auth_for_testing();

}  // namespace kestrune::lcu::util
