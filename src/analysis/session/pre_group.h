#pragma once
// Premade groups and the games the user shared with each player, worked out on a run's
// analysis in place once every player is filled. Both read each player's map of co-players
// ("oneGamePlayersMap"), cannot fail and log nothing.

#include <string_view>

#include "analysis/session/session_records.h"

namespace kestrune::analysis {

// Groups of players who played on one side in at least 3 of a player's recent games,
// largest first, strict subsets of a larger kept group dropped; up to four groups mark
// their members ("队伍1" … "队伍4"), teamOne before teamTwo. A player keeps its first marker.
void assign_pre_group_markers(SessionData& data);

// Every other player's "meetGames": the user's recent games with that player, from the
// user's own map. Nothing is filled when the user is not in teamOne or has no map.
void fill_meet_games(SessionData& data, std::string_view user_puuid);

// The markers given, puuid to marker, teamOne before teamTwo (a later record of the same
// puuid replaces the earlier entry).
[[nodiscard]] PreGroupMap collect_pre_group_markers(const SessionData& data);

}  // namespace kestrune::analysis
