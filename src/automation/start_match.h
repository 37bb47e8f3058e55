#pragma once
// Start matchmaking: every second the gameflow phase is read; each entry into "Lobby"
// starts the search once, when the lobby is no custom game and the user leads it. A search
// the user cancelled ("Matchmaking" back to "Lobby") keeps it off until the phase leaves
// "Lobby" again.

#include <stop_token>
#include <string>

namespace kestrune::automation {

// The state of one run of the body; a restart begins afresh.
struct StartMatchState {
    std::string last_search_state;  // the phase of the last change handled
    bool auto_match_enabled = true;
};

enum class AfterTick { NextTick, Pause };

// One tick's work. Pause when the search request was sent, whatever its outcome: the loop
// then waits 6 seconds. Returns quietly, without a further line, once `stop` has fired.
[[nodiscard]] AfterTick start_match_tick(StartMatchState& state, std::stop_token stop);

// The body of "start_match": a 1-second fixed-rate loop of start_match_tick until `stop`.
void start_match_automation(std::stop_token stop);

}  // namespace kestrune::automation
