/*
 * Polls the client's phase at a fixed rate and accepts a ready check when it sees one. Each tick
 * stands alone: a failed request is logged and the next tick tries again.
 */
#include "automation/accept_match.h"

#include <chrono>

#include "core/clock.h"
#include "core/log.h"
#include "lcu/api/champion_select.h"
#include "lcu/api/phase.h"

namespace kestrune::automation {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLogTarget = "kestrune_app_lib::automation";
constexpr Clock::duration kTickPeriod = 100ms;

}  // namespace

void accept_match_tick(std::stop_token stop) {
    auto phase = lcu::api::fetch_gameflow_phase();
    // The fetch may take a while, so a stop that arrived meanwhile prevents both the error line
    // and the accept request.
    if (stop.stop_requested()) return;
    if (!phase) {
        KLOG_ERROR(kLogTarget, "Get phase error: {}", phase.error());
        return;
    }
    if (*phase != "ReadyCheck") return;
    KLOG_INFO(kLogTarget, "Ready check detected, accepting match");
    auto accepted = lcu::api::accept_ready_check();
    // By now the request has been made; stopping here only silences its error.
    if (stop.stop_requested()) return;
    if (!accepted) KLOG_ERROR(kLogTarget, "Accept match error: {}", accepted.error());
}

void accept_match_automation(std::stop_token stop) {
    KLOG_INFO(kLogTarget, "Starting accept match automation");
    Interval interval(kTickPeriod);
    while (interval.tick(stop)) accept_match_tick(stop);
}

}  // namespace kestrune::automation
