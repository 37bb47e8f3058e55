/*
 * Turns two client requests per poll into at most one page event. Each tick of the loop locks the
 * shared state and runs one poll, which compares the fresh answers with those of the last event
 * and stores them only when it emits again. The polling task's lambda holds its own shared pointer
 * to the state, so the state outlives the function that starts the task. That function fills in
 * the emitter and the callback before the spawn, because it does so without the lock.
 */
#include "game_state_monitor/game_state_monitor.h"

#include <chrono>

#include "core/log.h"
#include "core/record/codec.h"
#include "core/text.h"
#include "lcu/api/asset_reload.h"
#include "lcu/api/phase.h"
#include "lcu/api/summoner.h"

namespace kestrune::game_state_monitor {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLogTarget = "kestrune_app_lib::game_state_monitor";
constexpr const char* kEvent = "game-state-changed";
constexpr Clock::duration kPollPeriod = 2s;
constexpr Clock::duration kHeartbeat = 10s;

std::string phase_text(const std::optional<std::string>& phase) {
    // Quoted when present, so that an empty phase and no phase read differently.
    return phase ? text::debug_quote(*phase) : "none";
}

void reload_asset_lists() { (void)lcu::api::reload_asset_lists_when_due(); }

}  // namespace

const record::RecordTable& record_table(const GameStatePayload*) {
    static constexpr record::Field fields[] = {
        record::field<&GameStatePayload::connected>("connected"),
        record::field<&GameStatePayload::phase>("phase"),
        record::field<&GameStatePayload::summoner>("summoner"),
    };
    static constexpr record::RecordTable table{"GameStatePayload", fields};
    return table;
}

void poll_once(GameStateMonitor& monitor) {
    // Failures mean "not connected" and "no phase"; their texts are dropped without a line.
    GameStatePayload payload;
    if (auto summoner = lcu::api::fetch_current_summoner()) payload.summoner = *std::move(summoner);
    if (auto phase = lcu::api::fetch_gameflow_phase()) payload.phase = *std::move(phase);
    payload.connected = payload.summoner.has_value();

    if (payload.connected && monitor.on_connected) monitor.on_connected();

    // The summoner takes no part in this test: a different one with the same connection and phase
    // goes out with the next heartbeat or change.
    const bool changed = payload.connected != monitor.last_connected || payload.phase != monitor.last_phase;
    const auto now = clock().now();
    // A steady clock never runs backwards, so the elapsed time is never negative.
    const bool heartbeat = now - monitor.last_emit_time > kHeartbeat;
    // Nothing is stored on this path, so the elapsed time keeps growing from the last event;
    // exactly 10 s still returns here.
    if (!changed && !heartbeat) return;

    KLOG_INFO(kLogTarget, "Game state changed: connected={}, phase={}", payload.connected, phase_text(payload.phase));
    if (monitor.emit) monitor.emit(kEvent, record::encode_record(payload));
    monitor.last_connected = payload.connected;
    // The phase may be moved out only now, after the log line and the encoder have read it.
    monitor.last_phase = std::move(payload.phase);
    monitor.last_emit_time = now;
}

void poll_game_state(const std::shared_ptr<SharedMonitor>& monitor, std::stop_token stop) {
    Interval interval(kPollPeriod);
    while (interval.tick(stop)) {
        // The callback and the emitter run under this non-recursive lock, so neither may take it
        // again.
        std::lock_guard lock(monitor->mutex);
        poll_once(monitor->state);
    }
}

TaskHandle start_game_state_monitor(EventEmitter emit) {
    KLOG_INFO(kLogTarget, "Starting game state monitor");
    auto monitor = std::make_shared<SharedMonitor>();
    monitor->state.emit = std::move(emit);
    // A first poll without client or phase equals the initial state, so it sends nothing until the
    // heartbeat is due.
    monitor->state.last_emit_time = clock().now();
    monitor->state.on_connected = &reload_asset_lists;
    auto handle = Runtime::instance().spawn(
        Lane::Loop, [monitor](std::stop_token stop) { poll_game_state(monitor, std::move(stop)); });
    KLOG_INFO(kLogTarget, "Game state monitor started");
    return handle;
}

}  // namespace kestrune::game_state_monitor
