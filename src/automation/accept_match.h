#pragma once
// Ready-check accept: every 100 ms the gameflow phase is read and, on every tick that reads
// exactly "ReadyCheck", the accept request is sent. No one-shot guard: the phase cache
// decides how long the requests go on after the client has left the ready check.

#include <stop_token>

namespace kestrune::automation {

// One tick's work; quiet once `stop` has fired.
void accept_match_tick(std::stop_token stop);

// The body of "accept_match": a 100 ms fixed-rate loop of accept_match_tick until `stop`.
void accept_match_automation(std::stop_token stop);

}  // namespace kestrune::automation
