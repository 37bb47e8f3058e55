#pragma once
// The managed state of the application: created once at start, never replaced.

#include <chrono>
#include <cstdint>

#include "core/cache.h"
#include "fandom/aram_balance.h"
#include "fandom/aram_keeper.h"

namespace kestrune {

struct AppState {
    static constexpr auto kAramTimeToLive = std::chrono::seconds(7200);

    // Champion id to its ARAM modifiers, as last fetched from the wiki.
    Cache<std::int32_t, fandom::AramBalance> aram_cache{{.capacity = {}, .time_to_live = kAramTimeToLive}};
    // The latest successful fetch's records, inserted again while a refresh fails.
    fandom::AramKeeper aram_keeper;
};

}  // namespace kestrune
