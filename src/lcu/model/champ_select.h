#pragma once
// Champion select ("lol-champ-select/v1/session", decoded only) and the body of the
// action update that picks or bans for the user (`ActionPatch`, encoded only).

#include <cstdint>
#include <string>
#include <vector>

#include "core/record/record_table.h"
#include "lcu/model/gameflow_session.h"

namespace kestrune::lcu::model {

struct Action {
    std::int32_t actor_cell_id = 0;  // "actorCellId"
    std::int32_t id = 0;             // "id"
    std::int32_t champion_id = 0;    // "championId"
    bool completed = false;          // "completed"
    bool is_ally_action = false;     // "isAllyAction"
    bool is_in_progress = false;     // "isInProgress"
    std::string type;                // "type"

    friend bool operator==(const Action&, const Action&) = default;
};

// Every key defaulted.
struct Timer {
    double adjusted_time_left_in_phase = 0.0;  // "adjustedTimeLeftInPhase"
    double internal_now_in_phase = 0.0;        // "internalNowInPhase"
    bool is_infinite = false;                  // "isInfinite"
    std::string phase;                         // "phase"
    double total_time_in_phase = 0.0;          // "totalTimeInPhase"

    friend bool operator==(const Timer&, const Timer&) = default;
};

struct SelectSession {
    std::vector<OnePlayer> my_team;            // "myTeam"
    std::vector<std::vector<Action>> actions;  // "actions": turn groups
    Timer timer;                               // "timer"
    std::int32_t local_player_cell_id = 0;     // "localPlayerCellId"

    friend bool operator==(const SelectSession&, const SelectSession&) = default;
};

struct ActionPatch {
    std::int32_t champion_id = 0;  // "championId"
    std::string type;              // "type": "pick" or "ban"
    bool completed = false;        // "completed": true locks the choice in

    friend bool operator==(const ActionPatch&, const ActionPatch&) = default;
};

const record::RecordTable& record_table(const Action*);
const record::RecordTable& record_table(const Timer*);
const record::RecordTable& record_table(const SelectSession*);
const record::RecordTable& record_table(const ActionPatch*);

}  // namespace kestrune::lcu::model

namespace kestrune::record {
template <>
inline constexpr bool encode_only<lcu::model::ActionPatch> = true;
}  // namespace kestrune::record
