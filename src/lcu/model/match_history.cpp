/*
 * Maps a window of past games onto C++ members. MatchHistory leads to GamesWrapper and then to
 * Game, whose identities and participants have tables of their own. Because of the wrapper, the
 * first game of a window is found at games.games[0].
 */
#include "lcu/model/match_history.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

const RecordTable& record_table(const GameDetail*) {
    static constexpr Field fields[] = {
        field<&GameDetail::end_of_game_result>("endOfGameResult"),
        field<&GameDetail::participant_identities>("participantIdentities"),
        field<&GameDetail::participants>("participants"),
    };
    static constexpr RecordTable table{"GameDetail", fields};
    return table;
}

// mvp, queueName and gameDetail may be absent. The default covers gameDetail as a whole and not
// its contents: without the key the record stays empty, but an empty object under it lacks the
// three keys that GameDetail requires.
const RecordTable& record_table(const Game*) {
    static constexpr Field fields[] = {
        field<&Game::mvp>("mvp", defaulted),
        field<&Game::queue_name>("queueName", defaulted),
        field<&Game::game_detail>("gameDetail", defaulted),
        field<&Game::game_id>("gameId"),
        field<&Game::game_creation_date>("gameCreationDate"),
        field<&Game::game_duration>("gameDuration"),
        field<&Game::game_mode>("gameMode"),
        field<&Game::game_type>("gameType"),
        field<&Game::map_id>("mapId"),
        field<&Game::queue_id>("queueId"),
        field<&Game::platform_id>("platformId"),
        field<&Game::participant_identities>("participantIdentities"),
        field<&Game::participants>("participants"),
    };
    static constexpr RecordTable table{"Game", fields};
    return table;
}

const RecordTable& record_table(const GamesWrapper*) {
    static constexpr Field fields[] = {field<&GamesWrapper::games>("games")};
    static constexpr RecordTable table{"GamesWrapper", fields};
    return table;
}

// begIndex and endIndex read as 0 when absent, so a 0 does not prove that the key was there.
const RecordTable& record_table(const MatchHistory*) {
    static constexpr Field fields[] = {
        field<&MatchHistory::platform_id>("platformId"),
        field<&MatchHistory::beg_index>("begIndex", defaulted),
        field<&MatchHistory::end_index>("endIndex", defaulted),
        field<&MatchHistory::games>("games"),
    };
    static constexpr RecordTable table{"MatchHistory", fields};
    return table;
}

}  // namespace kestrune::lcu::model
