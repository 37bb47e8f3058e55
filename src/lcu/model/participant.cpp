/*
 * Maps the people in a game and their results onto C++ members. ParticipantIdentity wraps a Player
 * and Participant holds Stats, two separate chains that meet in the game records listing both.
 * Game and GameDetail each use the two chains, so a key changed here changes in both.
 */
#include "lcu/model/participant.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

// Only puuid may be absent, and it is then an empty string, so test for that before using it as a
// look-up key.
const RecordTable& record_table(const Player*) {
    static constexpr Field fields[] = {
        field<&Player::account_id>("accountId"),       field<&Player::platform_id>("platformId"),
        field<&Player::summoner_name>("summonerName"), field<&Player::game_name>("gameName"),
        field<&Player::tag_line>("tagLine"),           field<&Player::summoner_id>("summonerId"),
        field<&Player::puuid>("puuid", defaulted),
    };
    static constexpr RecordTable table{"Player", fields};
    return table;
}

const RecordTable& record_table(const ParticipantIdentity*) {
    static constexpr Field fields[] = {field<&ParticipantIdentity::player>("player")};
    static constexpr RecordTable table{"ParticipantIdentity", fields};
    return table;
}

// The first twenty keys are required and the last five defaulted. A missing rate reads as 0, the
// same as a rate that really is zero. The items are seven separate keys, item0 to item6, so code
// that walks them has to name each member.
const RecordTable& record_table(const Stats*) {
    static constexpr Field fields[] = {
        field<&Stats::win>("win"),
        field<&Stats::item0>("item0"),
        field<&Stats::item1>("item1"),
        field<&Stats::item2>("item2"),
        field<&Stats::item3>("item3"),
        field<&Stats::item4>("item4"),
        field<&Stats::item5>("item5"),
        field<&Stats::item6>("item6"),
        field<&Stats::perk_primary_style>("perkPrimaryStyle"),
        field<&Stats::perk_sub_style>("perkSubStyle"),
        field<&Stats::kills>("kills"),
        field<&Stats::deaths>("deaths"),
        field<&Stats::assists>("assists"),
        field<&Stats::gold_earned>("goldEarned"),
        field<&Stats::gold_spent>("goldSpent"),
        field<&Stats::total_damage_dealt_to_champions>("totalDamageDealtToChampions"),
        field<&Stats::total_damage_dealt>("totalDamageDealt"),
        field<&Stats::total_damage_taken>("totalDamageTaken"),
        field<&Stats::total_heal>("totalHeal"),
        field<&Stats::total_minions_killed>("totalMinionsKilled"),
        field<&Stats::group_rate>("groupRate", defaulted),
        field<&Stats::gold_earned_rate>("goldEarnedRate", defaulted),
        field<&Stats::damage_dealt_to_champions_rate>("damageDealtToChampionsRate", defaulted),
        field<&Stats::damage_taken_rate>("damageTakenRate", defaulted),
        field<&Stats::heal_rate>("healRate", defaulted),
    };
    static constexpr RecordTable table{"Stats", fields};
    return table;
}

// stats itself is not defaulted: although some keys inside it may be missing, the object has to be
// there.
const RecordTable& record_table(const Participant*) {
    static constexpr Field fields[] = {
        field<&Participant::participant_id>("participantId"), field<&Participant::team_id>("teamId"),
        field<&Participant::champion_id>("championId"),       field<&Participant::spell1_id>("spell1Id"),
        field<&Participant::spell2_id>("spell2Id"),           field<&Participant::stats>("stats"),
    };
    static constexpr RecordTable table{"Participant", fields};
    return table;
}

}  // namespace kestrune::lcu::model
