#pragma once
// What the player analyses need from the game client and the settings, as one set of
// functions. Every analysis reads through it: the program binds it once to the client
// endpoints (with their caches) and the settings store (client_sources.h); tests bind it
// to fixture data or to the simulated client.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/user_tag/tag_config.h"
#include "config/value.h"
#include "core/result.h"
#include "lcu/model/champ_select.h"
#include "lcu/model/gameflow_session.h"
#include "lcu/model/match_history.h"
#include "lcu/model/rank.h"
#include "lcu/model/summoner.h"

namespace kestrune::analysis {

struct Sources {
    // The signed-in player.
    std::function<Result<lcu::model::Summoner>()> fetch_current_summoner;
    std::function<Result<lcu::model::Summoner>(const std::string& puuid)> fetch_summoner_by_puuid;
    // A player's name as the page has it (game name and tag line joined by "#").
    std::function<Result<lcu::model::Summoner>(const std::string& name)> fetch_summoner_by_name;
    // Games begIndex to endIndex (inclusive) of the player's history.
    std::function<Result<lcu::model::MatchHistory>(const std::string& puuid, std::int32_t beg_index,
                                                   std::int32_t end_index)>
        fetch_match_history;
    std::function<Result<void>(lcu::model::MatchHistory& history)> fill_game_details;
    std::function<Result<lcu::model::Rank>(const std::string& puuid)> fetch_rank_by_puuid;
    std::function<Result<std::string>()> fetch_gameflow_phase;
    std::function<Result<lcu::model::Session>()> fetch_gameflow_session;
    std::function<Result<lcu::model::SelectSession>()> fetch_champ_select_session;
    // A setting, or its default by key suffix; never fails.
    std::function<config::Value(std::string_view key)> get_config_value;
    // The stored tag rules, or the built-in defaults.
    std::function<std::vector<user_tag::TagConfig>()> load_tag_configs;
};

}  // namespace kestrune::analysis
