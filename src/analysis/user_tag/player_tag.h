#pragma once
// The player tag: a player's tags from the stored rules over their 20 most recent games,
// the statistics of the selected mode, and the players met at least three times, split
// into friends (always on the player's side) and rivals.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "lcu/model/match_history.h"
#include "lcu/model/summoner.h"
#include "analysis/user_tag/tag_config.h"
#include "analysis/user_tag/user_tag.h"

namespace kestrune::user_tag {

using SummonerLookup = std::function<Result<lcu::model::Summoner>(const std::string& puuid)>;

// What the player tag needs from the game client and the settings. The application binds
// these to the client endpoints and the settings store; tests bind them to fixtures.
struct PlayerTagSources {
    // Games begIndex to endIndex (inclusive) of the player's history.
    std::function<Result<lcu::model::MatchHistory>(const std::string& puuid, std::int32_t beg_index,
                                                   std::int32_t end_index)>
        fetch_match_history;
    std::function<Result<void>(lcu::model::MatchHistory& history)> fill_game_details;
    SummonerLookup fetch_summoner_by_puuid;
    // A player's name as the page has it (game name and tag line joined by "#").
    std::function<Result<lcu::model::Summoner>(const std::string& name)> fetch_summoner_by_name;
    std::function<std::vector<TagConfig>()> load_tag_configs;
};

// Fetches games 0 to 19 with their details, then builds the tag. The first failing fetch
// ends it with that fetch's text; a friend or rival whose look-up fails is left out.
[[nodiscard]] Result<UserTag> get_user_tag_by_puuid(const PlayerTagSources& sources,
                                                    const std::string& puuid, std::int32_t mode);

// Looks the name up, then the same as by puuid with the summoner's puuid.
[[nodiscard]] Result<UserTag> get_user_tag_by_name(const PlayerTagSources& sources,
                                                   const std::string& name, std::int32_t mode);

// The tag over a history already fetched (with its details), for the player `puuid`.
[[nodiscard]] UserTag build_user_tag(const lcu::model::MatchHistory& history, std::string_view puuid,
                                     std::int32_t mode, const std::vector<TagConfig>& rules,
                                     const SummonerLookup& lookup);

// Friends and rivals among the players met: at least 3 shared games, not the player.
// Candidates keep the map's order, friends looked up first, then rivals.
[[nodiscard]] FriendAndDispute find_friends_and_rivals(const OneGamePlayersMap& map,
                                                       std::string_view puuid,
                                                       const SummonerLookup& lookup);

}  // namespace kestrune::user_tag
