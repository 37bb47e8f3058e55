#pragma once
// Small match histories built as records, so that every figure a test expects can be
// worked out by hand from the few values it sets.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lcu/model/match_history.h"

namespace kestrune::test {

struct Line {
    std::int32_t team = 100;
    std::int32_t champion = 1;
    bool win = false;
    std::int32_t gold = 0, dealt = 0, taken = 0, heal = 0;
};

inline lcu::model::Participant participant(const Line& l) {
    lcu::model::Participant p;
    p.team_id = l.team;
    p.champion_id = l.champion;
    p.stats.win = l.win;
    p.stats.gold_earned = l.gold;
    p.stats.total_damage_dealt_to_champions = l.dealt;
    p.stats.total_damage_taken = l.taken;
    p.stats.total_heal = l.heal;
    return p;
}

// A history game: the looked-up player's own line (none: no participants).
inline lcu::model::Game game(std::int64_t id, std::int32_t queue, std::optional<Line> own) {
    lcu::model::Game g;
    g.game_id = id;
    g.queue_id = queue;
    g.game_mode = "CLASSIC";
    g.game_type = "MATCHED_GAME";
    g.platform_id = "HN1";
    if (own) g.participants.push_back(participant(*own));
    return g;
}

inline lcu::model::GameDetail detail(const std::vector<Line>& lines) {
    lcu::model::GameDetail d;
    d.end_of_game_result = "GameComplete";
    for (const auto& l : lines) d.participants.push_back(participant(l));
    return d;
}

inline lcu::model::MatchHistory history(std::vector<lcu::model::Game> games, std::string platform = "HN1") {
    lcu::model::MatchHistory h;
    h.platform_id = std::move(platform);
    h.games.games = std::move(games);
    return h;
}

}  // namespace kestrune::test
