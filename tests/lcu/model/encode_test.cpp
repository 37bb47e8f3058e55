// Encoded records: compact, every key in declared order, byte for byte.

#include <string>

#include <gtest/gtest.h>

#include "lcu/model/decode_case.h"
#include "lcu/model/records.h"

namespace kestrune::lcu::model {
namespace {

using testing::decode_ok;

TEST(EncodeRecord, WritesTheActionUpdateBodyExactly) {
    const std::string pick = encode_record(ActionPatch{157, "pick", true});
    EXPECT_EQ(pick, R"({"championId":157,"type":"pick","completed":true})");
    // The sizes check the byte count separately from the text. From pick to ban, 157 to -5 loses
    // one byte, "pick" to "ban" loses another and true to false adds one, so 49 becomes 48.
    EXPECT_EQ(pick.size(), 49u);
    const std::string ban = encode_record(ActionPatch{-5, "ban", false});
    EXPECT_EQ(ban, R"({"championId":-5,"type":"ban","completed":false})");
    EXPECT_EQ(ban.size(), 48u);
}

TEST(EncodeRecord, WritesEveryKeyOfTheEmptyRecords) {
    EXPECT_EQ(encode_record(Summoner{}),
              R"({"gameName":"","tagLine":"","summonerLevel":0,"profileIconId":0,"puuid":""})");
    // Both queues of a default Rank encode to this same text, so it is written once and spliced in
    // twice. queueType stays "" even under the RANKED_SOLO_5x5 key, because the map key is not
    // copied into the record.
    const std::string queue =
        R"({"queueType":"","queueTypeCn":"","division":"","tier":"","tierCn":"","highestDivision":"",)"
        R"("highestTier":"","isProvisional":false,"leaguePoints":0,"losses":0,"wins":0})";
    EXPECT_EQ(encode_record(Rank{}),
              R"({"queueMap":{"RANKED_SOLO_5x5":)" + queue + R"(,"RANKED_FLEX_SR":)" + queue + "}}");
    EXPECT_EQ(encode_record(GameDetail{}), R"({"endOfGameResult":"","participantIdentities":[],"participants":[]})");
    EXPECT_EQ(encode_record(MatchHistory{}), R"({"platformId":"","begIndex":0,"endIndex":0,"games":{"games":[]}})");
}

TEST(EncodeRecord, WritesAGameInDeclaredOrderWhateverTheDocumentsOrder) {
    // The stats arrive in array form with 21 values. From slot 1 to totalMinionsKilled in slot 19
    // each number equals its position, the final 7 lands in groupRate, and the four rates after it
    // fall back to 0. timeline is not a key of the record, so it is gone from the output.
    const auto participant = decode_ok<Participant>(
        R"({"stats":[false,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,7],"spell2Id":4,"spell1Id":14,)"
        R"("championId":-157,"teamId":200,"participantId":6,"timeline":{"lane":"TOP"}})");
    EXPECT_EQ(encode_record(participant),
              R"({"participantId":6,"teamId":200,"championId":-157,"spell1Id":14,"spell2Id":4,)"
              R"("stats":{"win":false,"item0":1,"item1":2,"item2":3,"item3":4,"item4":5,"item5":6,"item6":7,)"
              R"("perkPrimaryStyle":8,"perkSubStyle":9,"kills":10,"deaths":11,"assists":12,"goldEarned":13,)"
              R"("goldSpent":14,"totalDamageDealtToChampions":15,"totalDamageDealt":16,"totalDamageTaken":17,)"
              R"("totalHeal":18,"totalMinionsKilled":19,"groupRate":7,"goldEarnedRate":0,)"
              R"("damageDealtToChampionsRate":0,"damageTakenRate":0,"healRate":0}})");

    Game game;
    // The largest signed 64-bit value must come out digit for digit; a detour through double would
    // round it up to 9223372036854775808.
    game.game_id = 9223372036854775807;
    game.queue_id = -1;
    game.participant_identities.push_back({Player{0, "HN10", "", "名字", "25837", 17299478982, ""}});
    EXPECT_EQ(encode_record(game),
              R"({"mvp":"","queueName":"","gameDetail":{"endOfGameResult":"","participantIdentities":[],)"
              R"("participants":[]},"gameId":9223372036854775807,"gameCreationDate":"","gameDuration":0,)"
              R"("gameMode":"","gameType":"","mapId":0,"queueId":-1,"platformId":"","participantIdentities":)"
              R"([{"player":{"accountId":0,"platformId":"HN10","summonerName":"","gameName":"名字",)"
              R"("tagLine":"25837","summonerId":17299478982,"puuid":""}}],"participants":[]})");
}

TEST(EncodeRecord, EscapesOnlyQuotesBackslashesAndControlCharacters) {
    Summoner s;
    // The length 17 is passed because the text contains a NUL. Built from the pointer alone, the
    // string would stop after 15 characters, before the NUL and the e.
    s.game_name = std::string("a\"b\\c/d\x01\x1f\x7f\n\r\t\b\f\0e", 17);
    s.tag_line = "丶é😀";
    EXPECT_EQ(encode_record(s),
              "{\"gameName\":\"a\\\"b\\\\c/d\\u0001\\u001f\x7f\\n\\r\\t\\b\\f\\u0000e\",\"tagLine\":\"丶é😀\","
              "\"summonerLevel\":0,\"profileIconId\":0,\"puuid\":\"\"}");
    // What was encoded decodes back to the same record.
    EXPECT_EQ(decode_ok<Summoner>(encode_record(s)), s);
}

TEST(EncodeRecord, RoundTripsADecodedRank) {
    const std::string queue =
        R"({"queueType":"RANKED_SOLO_5x5","queueTypeCn":"单排","division":"IV","tier":"GOLD","tierCn":"",)"
        R"("highestDivision":"NA","highestTier":"NONE","isProvisional":true,"leaguePoints":-2147483648,)"
        R"("losses":2147483647,"wins":0})";
    const std::string rank = R"({"queueMap":{"RANKED_SOLO_5x5":)" + queue + R"(,"RANKED_FLEX_SR":)" + queue + "}}";
    // The input is already compact and in declared order, so decoding and encoding must give back
    // the same bytes, with leaguePoints and losses at the two ends of the 32-bit range.
    EXPECT_EQ(encode_record(decode_ok<Rank>(rank)), rank);
}

}  // namespace
}  // namespace kestrune::lcu::model
