/*
 * Maps the gameflow session document onto nested records. Decoding starts from Session, goes
 * through gameData and from there reaches the queue and the two team lists, so the queue's number
 * sits at gameData.queue.id. None of these keys is defaulted.
 */
#include "lcu/model/gameflow_session.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

// Champion select's myTeam uses this table too, so a key added here without a default becomes
// required there as well.
const RecordTable& record_table(const OnePlayer*) {
    static constexpr Field fields[] = {
        field<&OnePlayer::champion_id>("championId"),
        field<&OnePlayer::puuid>("puuid"),
    };
    static constexpr RecordTable table{"OnePlayer", fields};
    return table;
}

const RecordTable& record_table(const Queue*) {
    static constexpr Field fields[] = {
        field<&Queue::type>("type"),
        field<&Queue::id>("id"),
    };
    static constexpr RecordTable table{"Queue", fields};
    return table;
}

const RecordTable& record_table(const GameData*) {
    static constexpr Field fields[] = {
        field<&GameData::game_id>("gameId"),   field<&GameData::is_custom_game>("isCustomGame"),
        field<&GameData::queue>("queue"),      field<&GameData::team_one>("teamOne"),
        field<&GameData::team_two>("teamTwo"),
    };
    static constexpr RecordTable table{"GameData", fields};
    return table;
}

const RecordTable& record_table(const Session*) {
    static constexpr Field fields[] = {
        field<&Session::game_data>("gameData"),
        field<&Session::phase>("phase"),
    };
    static constexpr RecordTable table{"Session", fields};
    return table;
}

}  // namespace kestrune::lcu::model
