/*
 * Gives the record codec the JSON keys of the four session records, and turns a champion id into
 * its text key. The codec reaches a table through overload choice: the pointer parameter is
 * unnamed and never read, so only its type matters. Each table ties struct members to key texts,
 * and the order of its entries is the order of the keys in the payload.
 */
#include "analysis/session/session_records.h"

#include <fmt/format.h>

namespace kestrune::analysis {

using record::Field;
using record::field;
using record::RecordTable;

// The id is not checked against known champions: 901 gives "champion_901", and 0 gives
// "champion_0".
std::string champion_key(std::int32_t champion_id) { return fmt::format("champion_{}", champion_id); }

const RecordTable& record_table(const PreGroupMarker*) {
    static constexpr Field fields[] = {
        field<&PreGroupMarker::name>("name"),
        field<&PreGroupMarker::type>("type"),
    };
    // Static, because the caller receives a reference that has to stay valid after the return.
    static constexpr RecordTable table{"PreGroupMarker", fields};
    return table;
}

const RecordTable& record_table(const SessionSummoner*) {
    // Renaming a member leaves the payload as it is; changing a quoted key changes what the page
    // receives.
    static constexpr Field fields[] = {
        field<&SessionSummoner::champion_id>("championId"),
        field<&SessionSummoner::champion_key>("championKey"),
        field<&SessionSummoner::summoner>("summoner"),
        field<&SessionSummoner::match_history>("matchHistory"),
        field<&SessionSummoner::user_tag>("userTag"),
        field<&SessionSummoner::rank>("rank"),
        field<&SessionSummoner::meet_games>("meetGames"),
        field<&SessionSummoner::pre_group_markers>("preGroupMarkers"),
        field<&SessionSummoner::is_loading>("isLoading"),
    };
    static constexpr RecordTable table{"SessionSummoner", fields};
    return table;
}

const RecordTable& record_table(const SessionData*) {
    static constexpr Field fields[] = {
        field<&SessionData::phase>("phase"),      field<&SessionData::type>("type"),
        field<&SessionData::type_cn>("typeCn"),   field<&SessionData::queue_id>("queueId"),
        field<&SessionData::team_one>("teamOne"), field<&SessionData::team_two>("teamTwo"),
    };
    static constexpr RecordTable table{"SessionData", fields};
    return table;
}

const RecordTable& record_table(const PlayerUpdateEvent*) {
    static constexpr Field fields[] = {
        field<&PlayerUpdateEvent::index>("index"),
        field<&PlayerUpdateEvent::total>("total"),
        field<&PlayerUpdateEvent::player>("player"),
        field<&PlayerUpdateEvent::is_team_one>("is_team_one"),
    };
    static constexpr RecordTable table{"PlayerUpdateEvent", fields};
    return table;
}

}  // namespace kestrune::analysis
