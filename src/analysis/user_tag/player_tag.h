#pragma once
// The player tag: a player's tags from the stored rules over their 20 most recent games,
// the statistics of the selected mode, and the players met at least three times, split
// into friends (always on the player's side) and rivals.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/sources.h"
#include "analysis/user_tag/tag_config.h"
#include "analysis/user_tag/user_tag.h"
#include "core/result.h"
#include "lcu/model/match_history.h"
#include "lcu/model/summoner.h"

namespace kestrune::analysis::user_tag {

using SummonerLookup = std::function<Result<lcu::model::Summoner>(const std::string& puuid)>;

// Fetches games 0 to 19 with their details, then builds the tag with the rules of
// `sources`. The first failing fetch ends it with that fetch's text; a friend or rival
// whose look-up fails is left out. By name: `analysis::by_name<get_user_tag_by_puuid>`.
[[nodiscard]] Result<UserTag> get_user_tag_by_puuid(const analysis::Sources& sources, const std::string& puuid,
                                                    std::int32_t mode);

// The tag over a history already fetched (with its details), for the player `puuid`.
[[nodiscard]] UserTag build_user_tag(const lcu::model::MatchHistory& history, std::string_view puuid, std::int32_t mode,
                                     const std::vector<TagConfig>& rules, const SummonerLookup& lookup);

// Friends and rivals among the players met: at least 3 shared games, not the player.
// Candidates keep the map's order, friends looked up first, then rivals.
[[nodiscard]] FriendAndDispute find_friends_and_rivals(const OneGamePlayersMap& map, std::string_view puuid,
                                                       const SummonerLookup& lookup);

}  // namespace kestrune::analysis::user_tag
