#include "lcu/api/phase.h"

#include <chrono>
#include <string_view>

#include <fmt/format.h>

#include "core/record/codec.h"
#include "lcu/util/http.h"

namespace kestrune::lcu::api {
namespace {

// A longer text is no phase: refused like any malformed answer, so that it reaches neither
// the cache, the log nor the page.
Result<std::string> decode_phase(std::string_view body) {
    auto phase = TRY(record::decode_document<std::string>(body));
    if (phase.size() > kMaxPhaseBytes)
        return fail(
            fmt::format("invalid length {}, expected a phase of at most {} bytes", phase.size(), kMaxPhaseBytes));
    return phase;
}

}  // namespace

PhaseCache& phase_cache() {
    static PhaseCache cache(std::chrono::seconds(2));
    return cache;
}

Result<std::string> fetch_gameflow_phase() {
    if (auto fresh = phase_cache().get()) return *std::move(fresh);
    // The answer is a JSON string; a failure leaves the old phase as stale as it was.
    auto phase = util::lcu_get("lol-gameflow/v1/gameflow-phase", &decode_phase);
    if (phase) phase_cache().store(*phase);
    return phase;
}

}  // namespace kestrune::lcu::api
