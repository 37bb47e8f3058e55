#pragma once
// A window of a player's games and the full record of one game.

#include <cstdint>
#include <string>
#include <vector>

#include "core/record/record_table.h"
#include "lcu/model/participant.h"

namespace kestrune::lcu::model {

struct GameDetail {
    std::string end_of_game_result;                           // "endOfGameResult"
    std::vector<ParticipantIdentity> participant_identities;  // "participantIdentities"
    std::vector<Participant> participants;                    // "participants"

    friend bool operator==(const GameDetail&, const GameDetail&) = default;
};

struct Game {
    std::string mvp;                 // "mvp", defaulted; nothing sets it
    std::string queue_name;          // "queueName", defaulted; filled by the analysis
    GameDetail game_detail;          // "gameDetail", defaulted; filled from the game's own document
    std::int64_t game_id = 0;        // "gameId"
    std::string game_creation_date;  // "gameCreationDate"
    std::int32_t game_duration = 0;  // "gameDuration"
    std::string game_mode;           // "gameMode"
    std::string game_type;           // "gameType"
    std::int32_t map_id = 0;         // "mapId"
    std::int32_t queue_id = 0;       // "queueId"
    std::string platform_id;         // "platformId"
    std::vector<ParticipantIdentity> participant_identities;  // "participantIdentities"
    std::vector<Participant> participants;                    // "participants"

    friend bool operator==(const Game&, const Game&) = default;
};

// The client nests the list of games in an object of its own; the page gets it the same way.
struct GamesWrapper {
    std::vector<Game> games;  // "games"

    friend bool operator==(const GamesWrapper&, const GamesWrapper&) = default;
};

struct MatchHistory {
    std::string platform_id;     // "platformId"
    std::int32_t beg_index = 0;  // "begIndex", defaulted
    std::int32_t end_index = 0;  // "endIndex", defaulted
    GamesWrapper games;          // "games"

    friend bool operator==(const MatchHistory&, const MatchHistory&) = default;
};

const record::RecordTable& record_table(const GameDetail*);
const record::RecordTable& record_table(const Game*);
const record::RecordTable& record_table(const GamesWrapper*);
const record::RecordTable& record_table(const MatchHistory*);

}  // namespace kestrune::lcu::model
