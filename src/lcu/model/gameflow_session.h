#pragma once
// The game the user is entering or playing ("lol-gameflow/v1/session"). Decoded only.

#include <cstdint>
#include <string>
#include <vector>

#include "core/record/record_table.h"

namespace kestrune::lcu::model {

// One player of a team; also the element of champion select's "myTeam".
struct OnePlayer {
    std::int32_t champion_id = 0;  // "championId"
    std::string puuid;             // "puuid"

    friend bool operator==(const OnePlayer&, const OnePlayer&) = default;
};

struct Queue {
    std::string type;     // "type"
    std::int32_t id = 0;  // "id"

    friend bool operator==(const Queue&, const Queue&) = default;
};

struct GameData {
    std::int64_t game_id = 0;         // "gameId"
    bool is_custom_game = false;      // "isCustomGame"
    Queue queue;                      // "queue"
    std::vector<OnePlayer> team_one;  // "teamOne"
    std::vector<OnePlayer> team_two;  // "teamTwo"

    friend bool operator==(const GameData&, const GameData&) = default;
};

struct Session {
    GameData game_data;  // "gameData"
    std::string phase;   // "phase"

    friend bool operator==(const Session&, const Session&) = default;
};

const record::RecordTable& record_table(const OnePlayer*);
const record::RecordTable& record_table(const Queue*);
const record::RecordTable& record_table(const GameData*);
const record::RecordTable& record_table(const Session*);

}  // namespace kestrune::lcu::model
