// The page's JSON form of the player-tag records.

#include <nlohmann/json.hpp>

#include "analysis/user_tag/user_tag.h"
#include "core/record/codec.h"

namespace kestrune::user_tag {

using Json = nlohmann::ordered_json;

namespace {

// The summoner in its own record form, as the client's record codec writes it.
Json summoner_json(const lcu::model::Summoner& summoner) {
    auto parsed = Json::parse(record::encode_record(summoner), nullptr, false);
    return parsed.is_discarded() ? Json(nullptr) : parsed;
}

template <class T>
Json list_json(const std::vector<T>& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(Json(item));
    return out;
}

}  // namespace

void to_json(Json& out, const OneGamePlayer& p) {
    out = Json::object();
    out["index"] = p.index;
    out["gameId"] = p.game_id;
    out["puuid"] = p.puuid;
    out["gameCreatedAt"] = p.game_created_at;
    out["isMyTeam"] = p.is_my_team;
    out["gameName"] = p.game_name;
    out["tagLine"] = p.tag_line;
    out["championId"] = p.champion_id;
    out["championKey"] = p.champion_key;
    out["kills"] = p.kills;
    out["deaths"] = p.deaths;
    out["assists"] = p.assists;
    out["win"] = p.win;
    out["queueIdCn"] = p.queue_id_cn;
}

void to_json(Json& out, const RelatedSummoner& r) {
    out = Json::object();
    out["winRate"] = r.win_rate;
    out["wins"] = r.wins;
    out["losses"] = r.losses;
    out["Summoner"] = summoner_json(r.summoner);
    out["OneGamePlayer"] = list_json(r.one_game_player);
}

void to_json(Json& out, const FriendAndDispute& f) {
    out = Json::object();
    out["friendsRate"] = f.friends_rate;
    out["disputeRate"] = f.dispute_rate;
    out["friendsSummoner"] = list_json(f.friends_summoner);
    out["disputeSummoner"] = list_json(f.dispute_summoner);
}

void to_json(Json& out, const RecentData& r) {
    out = Json::object();
    out["kda"] = r.kda;
    out["kills"] = r.kills;
    out["deaths"] = r.deaths;
    out["assists"] = r.assists;
    out["selectMode"] = r.select_mode;
    out["selectModeCn"] = r.select_mode_cn;
    out["selectWins"] = r.select_wins;
    out["selectLosses"] = r.select_losses;
    out["groupRate"] = r.group_rate;
    out["averageGold"] = r.average_gold;
    out["goldRate"] = r.gold_rate;
    out["averageDamageDealtToChampions"] = r.average_damage_dealt_to_champions;
    out["damageDealtToChampionsRate"] = r.damage_dealt_to_champions_rate;
    out["friendAndDispute"] = Json(r.friend_and_dispute);
    if (r.one_game_players_map) {
        Json map = Json::object();
        for (const auto& entry : *r.one_game_players_map) map[entry.puuid] = list_json(entry.games);
        out["oneGamePlayersMap"] = std::move(map);
    } else {
        out["oneGamePlayersMap"] = nullptr;
    }
}

void to_json(Json& out, const UserTag& t) {
    out = Json::object();
    out["recentData"] = Json(t.recent_data);
    out["tag"] = list_json(t.tag);
}

}  // namespace kestrune::user_tag
