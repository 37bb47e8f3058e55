#pragma once
// refresh_aram_balance_loop: the ARAM cache filled at start and refreshed 7200 s after each
// attempt ends; a failure is logged and keeps the last good data.

#include <functional>
#include <stop_token>

#include "core/clock.h"
#include "core/result.h"
#include "fandom/aram_module.h"
#include "fandom/aram_store.h"

namespace kestrune::fandom {

inline constexpr Clock::duration kAramRefreshPeriod = std::chrono::seconds(7200);

using AramFetch = std::function<Result<AramBalanceMap>(std::stop_token)>;

// The loop over the real fetch; returns only when `stop` fires.
void refresh_aram_balance_loop(AramStore& store, std::stop_token stop);

// The same over another fetch (tests).
void run_aram_refresh_loop(AramStore& store, const AramFetch& fetch, std::stop_token stop);

}  // namespace kestrune::fandom
