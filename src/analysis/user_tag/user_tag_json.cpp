// The key tables of the player-tag records, in the page's own key order.

#include "analysis/user_tag/user_tag.h"

namespace kestrune::analysis::user_tag {

using record::Field;
using record::field;
using record::RecordTable;

// The pointer parameter is unnamed and unread; its type alone selects the overload, so a null
// pointer of the right type is enough. RankTag comes from rank_tag.h, but its table sits here with
// those of the records that hold it.
const RecordTable& record_table(const RankTag*) {
    static constexpr Field fields[] = {
        field<&RankTag::good>("good"),
        field<&RankTag::tag_name>("tagName"),
        field<&RankTag::tag_desc>("tagDesc"),
    };
    // Static storage keeps the returned reference valid after the call.
    static constexpr RecordTable table{"RankTag", fields};
    return table;
}

// Rows name their members one by one, so a member added to the struct needs a row here too, placed
// where the page expects its key.
const RecordTable& record_table(const OneGamePlayer*) {
    static constexpr Field fields[] = {
        field<&OneGamePlayer::index>("index"),
        field<&OneGamePlayer::game_id>("gameId"),
        field<&OneGamePlayer::puuid>("puuid"),
        field<&OneGamePlayer::game_created_at>("gameCreatedAt"),
        field<&OneGamePlayer::is_my_team>("isMyTeam"),
        field<&OneGamePlayer::game_name>("gameName"),
        field<&OneGamePlayer::tag_line>("tagLine"),
        field<&OneGamePlayer::champion_id>("championId"),
        field<&OneGamePlayer::champion_key>("championKey"),
        field<&OneGamePlayer::kills>("kills"),
        field<&OneGamePlayer::deaths>("deaths"),
        field<&OneGamePlayer::assists>("assists"),
        field<&OneGamePlayer::win>("win"),
        field<&OneGamePlayer::queue_id_cn>("queueIdCn"),
    };
    static constexpr RecordTable table{"OneGamePlayer", fields};
    return table;
}

// The two capitalised keys are part of the page's format, so bringing them into line with the
// lower-case ones would change what the page receives. "OneGamePlayer" holds a list in spite of
// its singular name.
const RecordTable& record_table(const RelatedSummoner*) {
    static constexpr Field fields[] = {
        field<&RelatedSummoner::win_rate>("winRate"),
        field<&RelatedSummoner::wins>("wins"),
        field<&RelatedSummoner::losses>("losses"),
        field<&RelatedSummoner::summoner>("Summoner"),
        field<&RelatedSummoner::one_game_player>("OneGamePlayer"),
    };
    static constexpr RecordTable table{"RelatedSummoner", fields};
    return table;
}

// Both lists hold RelatedSummoner records, so their elements are written through the table above.
const RecordTable& record_table(const FriendAndDispute*) {
    static constexpr Field fields[] = {
        field<&FriendAndDispute::friends_rate>("friendsRate"),
        field<&FriendAndDispute::dispute_rate>("disputeRate"),
        field<&FriendAndDispute::friends_summoner>("friendsSummoner"),
        field<&FriendAndDispute::dispute_summoner>("disputeSummoner"),
    };
    static constexpr RecordTable table{"FriendAndDispute", fields};
    return table;
}

const RecordTable& record_table(const RecentData*) {
    static constexpr Field fields[] = {
        field<&RecentData::kda>("kda"),
        field<&RecentData::kills>("kills"),
        field<&RecentData::deaths>("deaths"),
        field<&RecentData::assists>("assists"),
        field<&RecentData::select_mode>("selectMode"),
        field<&RecentData::select_mode_cn>("selectModeCn"),
        field<&RecentData::select_wins>("selectWins"),
        field<&RecentData::select_losses>("selectLosses"),
        field<&RecentData::group_rate>("groupRate"),
        field<&RecentData::average_gold>("averageGold"),
        field<&RecentData::gold_rate>("goldRate"),
        field<&RecentData::average_damage_dealt_to_champions>("averageDamageDealtToChampions"),
        field<&RecentData::damage_dealt_to_champions_rate>("damageDealtToChampionsRate"),
        field<&RecentData::friend_and_dispute>("friendAndDispute"),
        field<&RecentData::one_game_players_map>("oneGamePlayersMap"),
    };
    static constexpr RecordTable table{"RecentData", fields};
    return table;
}

// The root of the encoded tree: "recentData" leads through RecentData to the friends, rivals and
// games, and "tag" is a list of RankTag records.
const RecordTable& record_table(const UserTag*) {
    static constexpr Field fields[] = {
        field<&UserTag::recent_data>("recentData"),
        field<&UserTag::tag>("tag"),
    };
    static constexpr RecordTable table{"UserTag", fields};
    return table;
}

}  // namespace kestrune::analysis::user_tag
