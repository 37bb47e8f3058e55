#include "lcu/api/phase.h"

#include <chrono>

#include "lcu/api/request.h"

namespace kestrune::lcu::api {

PhaseCache& phase_cache() {
    static PhaseCache cache(std::chrono::seconds(2));
    return cache;
}

Result<std::string> fetch_gameflow_phase() {
    if (auto fresh = phase_cache().get()) return *std::move(fresh);
    // The answer is a JSON string; a failure leaves the old phase as stale as it was.
    auto phase = detail::get_record<std::string>("lol-gameflow/v1/gameflow-phase");
    if (phase) phase_cache().store(*phase);
    return phase;
}

}  // namespace kestrune::lcu::api
