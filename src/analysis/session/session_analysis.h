#pragma once
// The live-game analysis: one run reads the user's summoner and the gameflow phase, and in
// a game phase analyses the players (the user's team in champion select, both teams from
// the game's start to its end), sending what it has found as it grows: an overview of both
// teams, one update per filled player, the premade markers, and the complete record.
// Within a run the client is asked one request at a time; runs share only the caches.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/session/session_records.h"
#include "analysis/sources.h"
#include "config/value.h"
#include "core/result.h"
#include "lcu/model/gameflow_session.h"

namespace kestrune::analysis {

// Sends one event with its payload as compact JSON text; the error is the sending's text.
using EventEmitter = std::function<Result<void>(std::string_view name, std::string payload_json)>;

// The games per player from the setting "matchHistoryCount": an Integer's low 32 bits, a
// strictly decimal String (optional sign) within 32 bits, anything else 4.
[[nodiscard]] std::int32_t match_history_count(const config::Value& value);

// The overview records (isLoading true) of the entries with a puuid, in list order; a
// failed summoner look-up gives the empty summoner with the entry's puuid.
[[nodiscard]] std::vector<SessionSummoner> build_team_basic_info(const Sources& sources,
                                                                 const std::vector<lcu::model::OnePlayer>& team);

// Fills the players of one team list in order, appending each to `target` and sending its
// update event. A player whose summoner look-up fails gets a record with only its champion
// and puuid, not loading; other failures give the empty forms. Never fails.
void process_team_players(const Sources& sources, const EventEmitter& emit,
                          const std::vector<lcu::model::OnePlayer>& team, bool is_team_one, std::int32_t queue_id,
                          std::vector<SessionSummoner>& target);

// Removes every player's "oneGamePlayersMap", so that the complete record stays small.
void clear_one_game_players_maps(SessionData& data);

// One run; the error is the text that goes out as "session-error".
[[nodiscard]] Result<void> process_session_data(const Sources& sources, const EventEmitter& emit);

// A run with its log line, and "session-error" with the text when it fails.
void run_session_analysis(const Sources& sources, const EventEmitter& emit);

}  // namespace kestrune::analysis
