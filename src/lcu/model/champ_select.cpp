/*
 * Maps the JSON keys of the champion select session, and of the action update sent back, onto C++
 * members. An overload is chosen by the pointer's type alone; the argument is unnamed and never
 * read, so a null pointer will do. The session table leads on to those of Action, Timer and
 * OnePlayer, the last of which is defined with the gameflow session.
 */
#include "lcu/model/champ_select.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

const RecordTable& record_table(const Action*) {
    static constexpr Field fields[] = {
        field<&Action::actor_cell_id>("actorCellId"),
        field<&Action::id>("id"),
        field<&Action::champion_id>("championId"),
        field<&Action::completed>("completed"),
        field<&Action::is_ally_action>("isAllyAction"),
        field<&Action::is_in_progress>("isInProgress"),
        field<&Action::type>("type"),
    };
    // Static storage keeps the table alive after the return, so a caller may hold on to the
    // reference.
    static constexpr RecordTable table{"Action", fields};
    return table;
}

// All five keys are defaulted, so a timer object without them still decodes, leaving zeros, false
// and an empty phase.
const RecordTable& record_table(const Timer*) {
    static constexpr Field fields[] = {
        field<&Timer::adjusted_time_left_in_phase>("adjustedTimeLeftInPhase", defaulted),
        field<&Timer::internal_now_in_phase>("internalNowInPhase", defaulted),
        field<&Timer::is_infinite>("isInfinite", defaulted),
        field<&Timer::phase>("phase", defaulted),
        field<&Timer::total_time_in_phase>("totalTimeInPhase", defaulted),
    };
    static constexpr RecordTable table{"Timer", fields};
    return table;
}

const RecordTable& record_table(const SelectSession*) {
    static constexpr Field fields[] = {
        field<&SelectSession::my_team>("myTeam"),
        field<&SelectSession::actions>("actions"),
        field<&SelectSession::timer>("timer"),
        field<&SelectSession::local_player_cell_id>("localPlayerCellId"),
    };
    static constexpr RecordTable table{"SelectSession", fields};
    return table;
}

// This record is only encoded, so these strings are the key names that get sent: a typo here still
// compiles.
const RecordTable& record_table(const ActionPatch*) {
    static constexpr Field fields[] = {
        field<&ActionPatch::champion_id>("championId"),
        field<&ActionPatch::type>("type"),
        field<&ActionPatch::completed>("completed"),
    };
    static constexpr RecordTable table{"ActionPatch", fields};
    return table;
}

}  // namespace kestrune::lcu::model
