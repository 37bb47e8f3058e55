/*
 * Builds the set of callables through which the analyses reach the client, the settings and the
 * stored tag configs. Each lambda passes its arguments to one function and hands back what it
 * returns, so an analysis depends on Sources alone. Building the set requests nothing; a request
 * runs when an analysis calls the member.
 */
#include "analysis/client_sources.h"

#include "analysis/user_tag/tag_storage.h"
#include "config/settings_store.h"
#include "lcu/api/champion_select.h"
#include "lcu/api/game_detail.h"
#include "lcu/api/match_history.h"
#include "lcu/api/phase.h"
#include "lcu/api/rank.h"
#include "lcu/api/session.h"
#include "lcu/api/summoner.h"

namespace kestrune::analysis {

Sources client_sources() {
    // The lambdas capture nothing, so none holds a reference that could dangle after the return.
    // Designated initializers must keep the order in which Sources declares its members.
    return Sources{
        .fetch_current_summoner = [] { return lcu::api::fetch_current_summoner(); },
        .fetch_summoner_by_puuid = [](const std::string& puuid) { return lcu::api::fetch_summoner_by_puuid(puuid); },
        .fetch_summoner_by_name = [](const std::string& name) { return lcu::api::fetch_summoner_by_name(name); },
        .fetch_match_history = [](const std::string& puuid, std::int32_t beg,
                                  std::int32_t end) { return lcu::api::fetch_match_history(puuid, beg, end); },
        .fill_game_details = [](lcu::model::MatchHistory& history) { return lcu::api::fill_game_details(history); },
        .fetch_rank_by_puuid = [](const std::string& puuid) { return lcu::api::fetch_rank_by_puuid(puuid); },
        .fetch_gameflow_phase = [] { return lcu::api::fetch_gameflow_phase(); },
        .fetch_gameflow_session = [] { return lcu::api::fetch_gameflow_session(); },
        .fetch_champ_select_session = [] { return lcu::api::fetch_champ_select_session(); },
        .get_config_value = [](std::string_view key) { return config::get_config_value(key); },
        .load_tag_configs = [] { return user_tag::load_tag_configs(); },
    };
}

}  // namespace kestrune::analysis
