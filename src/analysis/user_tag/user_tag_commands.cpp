/*
 * Connects the two player-tag commands to the real client and settings. Each command builds a
 * fresh set of sources and hands it, with the puuid or name and the mode, to the matching lookup
 * function, whose Result it returns unchanged.
 */
#include "analysis/user_tag/user_tag_commands.h"

#include "lcu/api/game_detail.h"
#include "lcu/api/match_history.h"
#include "lcu/api/summoner.h"
#include "analysis/user_tag/tag_storage.h"

namespace kestrune::user_tag {

// Building the sources fetches nothing: each lambda reaches the client or the settings only when
// the lookup calls it. The designated initializers must stay in the order in which
// PlayerTagSources declares its members.
PlayerTagSources client_player_tag_sources() {
    return PlayerTagSources{
        .fetch_match_history =
            [](const std::string& puuid, std::int32_t beg, std::int32_t end) {
                return lcu::api::fetch_match_history(puuid, beg, end);
            },
        .fill_game_details = [](lcu::model::MatchHistory& history) { return lcu::api::fill_game_details(history); },
        .fetch_summoner_by_puuid = [](const std::string& puuid) { return lcu::api::fetch_summoner_by_puuid(puuid); },
        .fetch_summoner_by_name = [](const std::string& name) { return lcu::api::fetch_summoner_by_name(name); },
        .load_tag_configs = [] { return load_tag_configs(); },
    };
}

Result<UserTag> command_get_user_tag_by_puuid(std::string puuid, std::int32_t mode) {
    return get_user_tag_by_puuid(client_player_tag_sources(), puuid, mode);
}

Result<UserTag> command_get_user_tag_by_name(std::string name, std::int32_t mode) {
    return get_user_tag_by_name(client_player_tag_sources(), name, mode);
}

}  // namespace kestrune::user_tag
