#include "analysis/session/session_records.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/record/codec.h"

namespace kestrune::analysis {
namespace {

// The player tag keeps its own JSON form (also what "get_user_tag_by_puuid" answers).
void write_user_tag(const user_tag::UserTag& tag, std::string& out) {
    nlohmann::ordered_json json;
    to_json(json, tag);
    out += json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void write_one_game_player(const user_tag::OneGamePlayer& player, std::string& out) {
    nlohmann::ordered_json json;
    to_json(json, player);
    out += json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace
}  // namespace kestrune::analysis

namespace kestrune::record {
template <>
struct TypeOf<user_tag::UserTag> : OwnWriter<user_tag::UserTag, &analysis::write_user_tag> {};
template <>
struct TypeOf<user_tag::OneGamePlayer>
    : OwnWriter<user_tag::OneGamePlayer, &analysis::write_one_game_player> {};
}  // namespace kestrune::record

namespace kestrune::analysis {

using record::Field;
using record::field;
using record::RecordTable;

std::string champion_key(std::int32_t champion_id) {
    return fmt::format("champion_{}", champion_id);
}

std::string encode_pre_group_map(const PreGroupMap& markers) {
    std::string out = "{";
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        out += record::encode_record(markers[i].first);
        out.push_back(':');
        out += record::encode_record(markers[i].second);
    }
    out.push_back('}');
    return out;
}

const RecordTable& record_table(const PreGroupMarker*) {
    static constexpr Field fields[] = {
        field<&PreGroupMarker::name>("name"),
        field<&PreGroupMarker::type>("type"),
    };
    static constexpr RecordTable table{"PreGroupMarker", fields};
    return table;
}

const RecordTable& record_table(const SessionSummoner*) {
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
