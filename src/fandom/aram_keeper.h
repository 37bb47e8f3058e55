#pragma once
// The records of the latest successful fetch, whoever made it (the refresh loop or
// "update_fandom_data"). Inserting them again lets the last good data outlive a failed or
// slow refresh instead of expiring the moment the next attempt begins; a newer success
// replaces them, so the records it no longer holds expire as usual.

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "core/cache.h"
#include "fandom/aram_balance.h"

namespace kestrune::fandom {

class AramKeeper {
public:
    using AramCache = Cache<std::int32_t, AramBalance>;
    using Records = std::unordered_map<std::int32_t, AramBalance>;

    // Inserts every record, one after another, and keeps them as the latest good data.
    void store(AramCache& cache, const Records& records) {
        std::lock_guard lock(mutex_);
        for (const auto& [id, record] : records) cache.insert(id, record);
        last_good_ = records;
    }

    // Inserts the latest good data again, each record with a fresh time-to-live. Under the
    // same lock as `store`, so it never puts older records over newer ones.
    void renew(AramCache& cache) {
        std::lock_guard lock(mutex_);
        for (const auto& [id, record] : last_good_) cache.insert(id, record);
    }

private:
    std::mutex mutex_;
    Records last_good_;
};

}  // namespace kestrune::fandom
