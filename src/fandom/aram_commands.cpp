#include "fandom/aram_commands.h"

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "core/runtime.h"
#include "fandom/fetch.h"

namespace kestrune::fandom {

Result<std::optional<AramBalance>> get_aram_balance(AramStore& store, std::int32_t id) {
    return store.aram_cache.get(id);
}

Result<std::string> update_fandom_data(AramStore& store) {
    // A hostile module holds its thread until the deadline; that thread is not one of the
    // command workers the other commands need.
    auto outcome = std::make_shared<std::optional<Result<AramBalanceMap>>>();
    TaskHandle fetch = Runtime::instance().spawn(
        Lane::Loop, [outcome](std::stop_token stop) { *outcome = fetch_fandom_aram_data(stop); });
    {
        std::stop_callback abandon(current_stop_token(), [&fetch] { fetch.request_stop(); });
        fetch.join();
    }
    if (!*outcome) return fail("Failed to update fandom data: the fetch ended without a result");
    auto records = std::move(**outcome);
    if (!records) return fail(fmt::format("Failed to update fandom data: {}", records.error()));
    store.aram_keeper.store(store.aram_cache, *records);
    return std::string("Fandom data updated successfully");
}

}  // namespace kestrune::fandom
