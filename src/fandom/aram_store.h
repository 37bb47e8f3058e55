#pragma once
// Where the ARAM records live: the cache that "get_aram_balance" reads, and the keeper of
// the latest good fetch. The application's managed state is one; the refresh loop and the
// command bodies take it as this, so they reach nothing else of it.

#include <chrono>
#include <cstdint>

#include "core/cache.h"
#include "fandom/aram_balance.h"
#include "fandom/aram_keeper.h"

namespace kestrune::fandom {

struct AramStore {
    static constexpr auto kAramTimeToLive = std::chrono::seconds(7200);

    // Champion id to its ARAM modifiers, as last fetched from the wiki.
    Cache<std::int32_t, AramBalance> aram_cache{{.capacity = {}, .time_to_live = kAramTimeToLive}};
    // The latest successful fetch's records, inserted again while a refresh fails.
    AramKeeper aram_keeper;
};

}  // namespace kestrune::fandom
