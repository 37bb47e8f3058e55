#pragma once
// The game-state monitor: every 2 seconds it asks the client for the signed-in player and
// the gameflow phase, and tells the page ("game-state-changed") when the connection or the
// phase changed, or as a heartbeat once more than 10 seconds have passed since its last
// event. Times are read from the steady clock in force (core/clock.h).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/record/record_table.h"
#include "core/runtime.h"
#include "lcu/model/summoner.h"

namespace kestrune::game_state_monitor {

struct GameStatePayload {
    bool connected = false;                        // the summoner request succeeded
    std::optional<std::string> phase;              // none when the phase request failed
    std::optional<lcu::model::Summoner> summoner;  // none when the summoner request failed
};

// {"connected", "phase", "summoner"}, in this order; absent values are null.
const record::RecordTable& record_table(const GameStatePayload*);

// Where the monitor's events go: an event name and its payload's JSON text. The program binds
// it to the page's events; sending cannot fail, the page's sink only queues the event.
using EventEmitter = std::function<void(std::string_view name, std::string payload_json)>;

struct GameStateMonitor {
    EventEmitter emit;  // none: the events are dropped
    std::optional<std::string> last_phase;
    bool last_connected = false;
    Clock::time_point last_emit_time = clock().now();
    // Called on every poll that finds the client connected; by default it loads the
    // game-data lists again while they are not loaded.
    std::function<void()> on_connected;
};

// The monitor's state, owned by its polling task; the lock is held for one whole poll.
struct SharedMonitor {
    std::mutex mutex;
    GameStateMonitor state;
};

// One poll: both requests (summoner first), the change and heartbeat test, and the event.
void poll_once(GameStateMonitor& monitor);

// Polls on a fixed-rate 2-second timer whose first tick is immediate, until `stop` fires.
void poll_game_state(const std::shared_ptr<SharedMonitor>& monitor, std::stop_token stop);

// Creates the state (last emit time = now) and starts the polling task; gives its handle.
TaskHandle start_game_state_monitor(EventEmitter emit);

}  // namespace kestrune::game_state_monitor

namespace kestrune::record {
template <>
inline constexpr bool encode_only<game_state_monitor::GameStatePayload> = true;
}  // namespace kestrune::record
