// The system's commands, one row each. Rows are matched by exact name; a name without a row
// is not found.

#include <vector>

#include "analysis/by_name.h"
#include "analysis/match_history/match_history.h"
#include "analysis/match_history/rank.h"
#include "analysis/user_tag/player_tag.h"
#include "command/aram.h"
#include "command/binding.h"
#include "command/config.h"
#include "command/dispatcher.h"
#include "command/session.h"
#include "command/tag_rules.h"
#include "command/user_tag.h"
#include "config/settings_store.h"
#include "lcu/api/summoner.h"

namespace kestrune::command {

using analysis::by_name;

namespace {

// While this is false, the dispatcher runs a Main row from a task on the local lane. Once it is
// true, the row is answered on the calling thread, unless ordered calls are still being drained.
bool settings_loaded() { return config::config_store().loaded(); }

}  // namespace

// The span views storage that lives until the program ends, so the row pointers the dispatcher
// keeps in tasks and queued calls stay valid.
std::span<const CommandRow> command_table() {
    // Filled on the first call; the language makes concurrent first callers wait for it. Being
    // const afterwards, the vector never moves a row that a task still points at.
    static const std::vector<CommandRow> table = [] {
        std::vector<CommandRow> rows;
        // Reads of memory answer on the main loop; the settings only once the file is read.
        rows.push_back(main_command<get_config>("get_config", {"key"}, settings_loaded));
        // Ordered rows share one queue that runs a single call at a time, so two quick writes of
        // the same key finish in the order they were sent.
        rows.push_back(ordered_command<put_config>("put_config", {"key", "value"}));
        // Sync rows are run with a null payload and without a look at the ordered queue, so only
        // bodies that take no arguments fit this kind.
        rows.push_back(sync_command<get_game_modes>("get_game_modes"));
        rows.push_back(sync_command<get_champion_options>("get_champion_options"));
        // Async rows run from a task on the command lane, so a slow client request does not hold
        // up the calling thread.
        rows.push_back(async_command<lcu::api::fetch_current_summoner>("get_my_summoner"));
        rows.push_back(async_command<lcu::api::fetch_summoner_by_name>("get_summoner_by_name", {"name"}));
        rows.push_back(async_command<lcu::api::fetch_summoner_by_puuid>("get_summoner_by_puuid", {"puuid"}));
        // The analysis function works on a puuid while the page sends a name; by_name bridges the
        // two, so the name and puuid forms of a query share one body.
        rows.push_back(async_command<over_client<by_name<analysis::get_rank_by_puuid>>>("get_rank_by_name", {"name"}));
        rows.push_back(async_command<over_client<by_name<analysis::get_platform_name_by_puuid>>>(
            "get_platform_name_by_name", {"name"}));
        rows.push_back(async_command<over_client<by_name<analysis::get_win_rate_by_puuid_mode>>>(
            "get_win_rate_by_name_mode", {"name", "mode"}));
        rows.push_back(async_command<over_client<analysis::get_win_rate_by_puuid_mode>>("get_win_rate_by_puuid_mode",
                                                                                        {"puuid", "mode"}));
        rows.push_back(async_command<over_client<by_name<analysis::get_match_history_by_puuid>>>(
            "get_match_history_by_name", {"name", "begIndex", "endIndex"}));
        rows.push_back(async_command<over_client<analysis::get_match_history_by_puuid>>(
            "get_match_history_by_puuid", {"puuid", "begIndex", "endIndex"}));
        // Keys stand in the order of the function's parameters. Four numbers follow each other
        // here and the keys are plain strings, so the compiler cannot notice a swapped pair.
        rows.push_back(async_command<over_client<analysis::get_filter_match_history_by_name>>(
            "get_filter_match_history_by_name", {"name", "begIndex", "endIndex", "filterQueueId", "filterChampionId"}));
        rows.push_back(async_command<over_client<by_name<analysis::user_tag::get_user_tag_by_puuid>>>(
            "get_user_tag_by_name", {"name", "mode"}));
        rows.push_back(async_command<over_client<analysis::user_tag::get_user_tag_by_puuid>>("get_user_tag_by_puuid",
                                                                                             {"puuid", "mode"}));
        // A read that arrives while a save is queued waits its turn behind it and so sees the
        // saved rules.
        rows.push_back(main_command<get_all_tag_configs>("get_all_tag_configs", settings_loaded));
        // Saved in the order they arrive, like "put_config": both rewrite the settings file.
        rows.push_back(ordered_command<save_tag_configs>("save_tag_configs", {"configs"}));
        // The answer only confirms the request; what the analysis finds reaches the page as
        // events.
        rows.push_back(async_command<get_session_data>("get_session_data", {"appHandle"}));
        // The cache only: never behind client requests.
        rows.push_back(main_command<get_aram_balance>("get_aram_balance", {"state", "id"}));
        rows.push_back(async_command<update_fandom_data>("update_fandom_data", {"state"}));
        return rows;
    }();
    return table;
}

}  // namespace kestrune::command
