#include "fandom/aram_refresh.h"

#include "core/log.h"
#include "fandom/fetch.h"

namespace kestrune::fandom {
namespace {
constexpr const char* kLogTarget = "kestrune_app";
}

void run_aram_refresh_loop(AramStore& store, const AramFetch& fetch, std::stop_token stop) {
    for (;;) {
        // The last good records would expire just as this attempt begins: they stay until
        // a newer success replaces them.
        store.aram_keeper.renew(store.aram_cache);
        auto records = fetch(stop);
        if (stop.stop_requested()) return;
        if (records) {
            store.aram_keeper.store(store.aram_cache, *records);
            KLOG_INFO(kLogTarget, "Updated Fandom ARAM balance data. Count: {}", records->size());
        } else {
            store.aram_keeper.renew(store.aram_cache);
            KLOG_ERROR(kLogTarget, "Failed to update Fandom data: {}", records.error());
        }
        if (!sleep_for(kAramRefreshPeriod, stop)) return;
    }
}

void refresh_aram_balance_loop(AramStore& store, std::stop_token stop) {
    run_aram_refresh_loop(
        store, [](std::stop_token s) { return fetch_fandom_aram_data(s); }, stop);
}

}  // namespace kestrune::fandom
