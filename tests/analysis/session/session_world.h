/*
 * Expands a compact description of players and past games into the JSON documents that a
 * FakeClient serves. SessionWorld is the input: install_world walks its teams to write each
 * player's documents, then its games to write the full details, and last the gameflow session. A
 * past game is thus written twice, once in each seated player's history with that player alone and
 * once as a detail with all seats, and both take their numbers from the same seat position so that
 * they agree. install_champ_select is a separate step that shares just the team format.
 */
#pragma once
// A small made-up game for the live-game analysis, written as the simulated client's
// documents: the signed-in player, every player's summoner, history window, game details
// and rank, the gameflow session and the champion-select session. Games name only the
// players that matter; a player met in 3 games on one side makes a premade pair.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/record/codec.h"
#include "lcu/model/match_history.h"
#include "lcu/model/rank.h"
#include "lcu/model/summoner.h"
#include "support/fake_client.h"

namespace kestrune::test {

// The order of the seats matters: seat 0 becomes participant 1, and champion, kills, gold and
// damage are derived from that number.
struct WorldGame {
    // Keys the detail document, so two games need different ids. It also sets the day of the
    // game's date and should not be negative.
    std::int64_t id = 0;
    std::int32_t queue = 420;
    // Players of the game with their side (100 or 200) and result.
    struct Seat {
        std::string puuid;
        std::int32_t team = 100;
        bool win = false;
    };
    std::vector<Seat> seats;
};

struct SessionWorld {
    std::string me;
    // An empty puuid is allowed: the player stays in the session's team but gets no summoner, rank
    // or history document.
    std::vector<std::pair<std::string, std::int32_t>> team_one;  // puuid and champion, in order
    std::vector<std::pair<std::string, std::int32_t>> team_two;
    // The histories keep this order. The dates come from the ids, so they need not fall in the
    // same order.
    std::vector<WorldGame> games;  // most recent first
    std::string queue_type = "RANKED_SOLO_5x5";
    std::int32_t queue_id = 420;
};

inline lcu::model::Summoner world_summoner(const std::string& puuid) {
    lcu::model::Summoner s;
    s.game_name = "name-" + puuid;
    s.tag_line = "T1";
    s.summoner_level = 30;
    s.profile_icon_id = 29;
    s.puuid = puuid;
    return s;
}

// Name and tag match those of world_summoner, so a player has the same name in a game as in a
// look-up.
inline lcu::model::ParticipantIdentity world_identity(const std::string& puuid) {
    lcu::model::ParticipantIdentity id;
    id.player.game_name = "name-" + puuid;
    id.player.tag_line = "T1";
    id.player.platform_id = "HN1";
    id.player.puuid = puuid;
    return id;
}

// `n` starts at 1 and makes each seat distinct: seat 1 plays champion 11 with 4 kills, 9001 gold
// and 15001 damage.
inline lcu::model::Participant world_participant(const WorldGame::Seat& seat, std::int32_t n) {
    lcu::model::Participant p;
    p.participant_id = n;
    p.team_id = seat.team;
    p.champion_id = 10 + n;
    p.stats.win = seat.win;
    p.stats.kills = 3 + n;
    p.stats.deaths = 2;
    p.stats.assists = 5;
    p.stats.gold_earned = 9000 + n;
    p.stats.total_damage_dealt_to_champions = 15000 + n;
    return p;
}

// Lists the two teams and does not add `me`, so the signed-in player needs a place in a team to
// get a history and a rank.
inline std::vector<std::string> world_players(const SessionWorld& w) {
    std::vector<std::string> out;
    for (const auto& [p, c] : w.team_one) out.push_back(p);
    for (const auto& [p, c] : w.team_two) out.push_back(p);
    return out;
}

inline nlohmann::json world_team(const std::vector<std::pair<std::string, std::int32_t>>& team) {
    auto out = nlohmann::json::array();
    for (const auto& [puuid, champion] : team) out.push_back({{"championId", champion}, {"puuid", puuid}});
    return out;
}

// Serves the whole world; the phase is set separately.
inline void install_world(FakeClient& client, const SessionWorld& w) {
    client.set_document("lol-summoner/v1/current-summoner", record::encode_record(world_summoner(w.me)));
    for (const std::string& puuid : world_players(w)) {
        // Without a puuid there is no path to serve a document under.
        if (puuid.empty()) continue;
        client.set_document("lol-summoner/v2/summoners/puuid/" + puuid, record::encode_record(world_summoner(puuid)));
        lcu::model::Rank rank;
        rank.queue_map.ranked_solo_5x5.queue_type = "RANKED_SOLO_5x5";
        rank.queue_map.ranked_solo_5x5.tier = "GOLD";
        rank.queue_map.ranked_solo_5x5.division = "II";
        rank.queue_map.ranked_flex_sr.queue_type = "RANKED_FLEX_SR";
        client.set_document("lol-ranked/v1/ranked-stats/" + puuid, record::encode_record(rank));

        lcu::model::MatchHistory history;
        history.platform_id = "HN1";
        // The end of the window is fixed at 49 and does not follow the number of games.
        history.end_index = 49;
        for (const WorldGame& g : w.games) {
            for (std::size_t i = 0; i < g.seats.size(); ++i) {
                if (g.seats[i].puuid != puuid) continue;
                lcu::model::Game game;
                game.game_id = g.id;
                // The remainder keeps the day between 1 and 28, always a valid date: id 27 gives
                // the 28th and id 28 the 1st.
                game.game_creation_date = fmt::format("2024-05-{:02}T12:00:00.000Z", 1 + g.id % 28);
                game.game_duration = 1800;
                game.game_mode = "CLASSIC";
                game.game_type = "MATCHED_GAME";
                game.map_id = 11;
                game.queue_id = g.queue;
                game.platform_id = "HN1";
                game.participant_identities.push_back(world_identity(puuid));
                // The participant number is the seat's place in the whole game, not 1 for the lone
                // entry, so it matches the same player in the detail.
                game.participants.push_back(world_participant(g.seats[i], static_cast<std::int32_t>(i + 1)));
                history.games.games.push_back(std::move(game));
            }
        }
        client.set_document("lol-match-history/v1/products/lol/" + puuid + "/matches", record::encode_record(history));
    }
    for (const WorldGame& g : w.games) {
        lcu::model::GameDetail detail;
        detail.end_of_game_result = "GameComplete";
        for (std::size_t i = 0; i < g.seats.size(); ++i) {
            // Identity and participant are pushed in step, so the same index in both lists means
            // the same player.
            detail.participant_identities.push_back(world_identity(g.seats[i].puuid));
            detail.participants.push_back(world_participant(g.seats[i], static_cast<std::int32_t>(i + 1)));
        }
        client.set_document(fmt::format("lol-match-history/v1/games/{}", g.id), record::encode_record(detail));
    }
    // The phase inside this document is fixed and is not tied to the phase a test sets. The teams
    // keep their order and their empty puuids.
    const nlohmann::json session = {{"phase", "InProgress"},
                                    {"gameData",
                                     {{"gameId", 77},
                                      {"isCustomGame", false},
                                      {"queue", {{"type", w.queue_type}, {"id", w.queue_id}}},
                                      {"teamOne", world_team(w.team_one)},
                                      {"teamTwo", world_team(w.team_two)}}}};
    client.set_document("lol-gameflow/v1/session", session.dump());
}

// Champion select's session with `my_team` as "myTeam".
inline void install_champ_select(FakeClient& client, const std::vector<std::pair<std::string, std::int32_t>>& my_team) {
    // The empty list is spelled out with array() because empty braces would become null in the
    // JSON.
    const nlohmann::json select = {{"myTeam", world_team(my_team)},
                                   {"actions", nlohmann::json::array()},
                                   {"timer", {{"phase", "BAN_PICK"}}},
                                   {"localPlayerCellId", 0}};
    client.set_document("lol-champ-select/v1/session", select.dump());
}

}  // namespace kestrune::test
