#pragma once
// Small hand-made histories for the player-tag tests.

#include <cstdint>
#include <string>
#include <vector>

#include "lcu/model/match_history.h"

namespace kestrune::analysis::user_tag::testing {

// One game seen from the looked-up player: queue, champion, result and K/D/A.
struct G {
    std::int32_t queue = 420;
    bool win = true;
    std::int32_t kills = 0;
    std::int32_t deaths = 0;
    std::int32_t assists = 0;
    std::int32_t champion = 1;
};

inline lcu::model::Game make_game(const G& g) {
    lcu::model::Game game;
    game.queue_id = g.queue;
    lcu::model::Participant p;
    p.team_id = 100;
    p.champion_id = g.champion;
    p.stats.win = g.win;
    p.stats.kills = g.kills;
    p.stats.deaths = g.deaths;
    p.stats.assists = g.assists;
    game.participants.push_back(p);
    return game;
}

inline lcu::model::MatchHistory make_history(const std::vector<G>& games) {
    lcu::model::MatchHistory history;
    for (const auto& g : games) history.games.games.push_back(make_game(g));
    return history;
}

// A game whose own participant list is empty.
inline lcu::model::Game game_without_player(std::int32_t queue = 420) {
    lcu::model::Game game;
    game.queue_id = queue;
    return game;
}

inline std::vector<G> repeat(std::size_t n, const G& g) { return std::vector<G>(n, g); }

inline std::vector<G> join(std::vector<G> a, const std::vector<G>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace kestrune::analysis::user_tag::testing
