// What each client record declares: its keys, kinds, defaults and array form, checked
// at the edges each record's users care about.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lcu/model/decode_case.h"
#include "lcu/model/records.h"

namespace kestrune::lcu::model {
namespace {

using testing::decode_ok;
using testing::expect_failure;
using testing::expect_refusals;

// Documents are built as JSON values, changed per case and written out again.
Json summoner_doc() {
    // Only five of these fourteen keys belong to Summoner. The other nine are there so that the
    // tests also show unknown keys being skipped, including one with a nested object.
    return Json::parse(R"({"accountId":1,"displayName":"","gameName":"Name","internalName":"",
        "nameChangeFlag":false,"percentCompleteForNextLevel":40,"privacy":"PUBLIC",
        "profileIconId":4567,"puuid":"p-1","rerollPoints":{"currentPoints":0,"maxRolls":2},
        "summonerId":7,"summonerLevel":30,"tagLine":"TAG","unnamed":false})");
}

// Builds one ranked queue without queueTypeCn and tierCn, which is what lets the tests see those
// two fall back to empty strings. miniSeriesProgress, provisionalGameThreshold and warnings are
// extra keys that QueueInfo does not keep.
Json queue_doc(std::string_view type) {
    Json q = Json::parse(R"({"division":"II","highestDivision":"I","highestTier":"GOLD",
        "isProvisional":false,"leaguePoints":75,"losses":3,"miniSeriesProgress":"",
        "provisionalGameThreshold":5,"tier":"SILVER","wins":4,"warnings":null})");
    q["queueType"] = type;
    return q;
}

// RANKED_TFT is a third queue that QueueMap has no member for, so a successful decode also shows
// that unknown queues are ignored. The first use of d["queueMap"] creates the object that the
// later lines fill.
Json rank_doc() {
    Json d = Json::object();
    d["earnedRegaliaRewardIds"] = Json::array();
    d["queueMap"]["RANKED_SOLO_5x5"] = queue_doc("RANKED_SOLO_5x5");
    d["queueMap"]["RANKED_FLEX_SR"] = queue_doc("RANKED_FLEX_SR");
    d["queueMap"]["RANKED_TFT"] = queue_doc("RANKED_TFT");
    return d;
}

// Gives every number the value 1 and leaves out groupRate and the four rates, so those five must
// come from defaults. champLevel and visionScore are extra keys; the other nineteen numbers and
// win are the required part of Stats.
Json stats_doc() {
    Json s = Json::object();
    for (const char* k : {"item0",
                          "item1",
                          "item2",
                          "item3",
                          "item4",
                          "item5",
                          "item6",
                          "perkPrimaryStyle",
                          "perkSubStyle",
                          "kills",
                          "deaths",
                          "assists",
                          "goldEarned",
                          "goldSpent",
                          "totalDamageDealtToChampions",
                          "totalDamageDealt",
                          "totalDamageTaken",
                          "totalHeal",
                          "totalMinionsKilled",
                          "champLevel",
                          "visionScore"})
        s[k] = 1;
    // win is set apart from the loop because it must be a boolean; the number 1 would be refused.
    s["win"] = true;
    return s;
}

Json player_doc() {
    return Json::parse(R"({"accountId":0,"currentAccountId":0,"gameName":"G","platformId":"HN10",
        "profileIcon":1,"puuid":"p","summonerId":17299478982,"summonerName":"","tagLine":"25837"})");
}

// The caller's team replaces the 100 in the literal, and gold replaces the 1 that stats_doc gives
// goldEarned. That makes gold the one statistic a test can tell apart from its neighbours.
Json participant_doc(int team, int gold) {
    Json p = Json::parse(R"({"championId":157,"highestAchievedSeasonTier":"","participantId":1,
        "spell1Id":4,"spell2Id":14,"teamId":100,"timeline":{"lane":"MID","creepsPerMinDeltas":{}}})");
    p["teamId"] = team;
    p["stats"] = stats_doc();
    p["stats"]["goldEarned"] = gold;
    return p;
}

Json game_doc() {
    Json g = Json::parse(R"({"gameCreation":1775210135573,"gameCreationDate":"2026-04-03T09:55:35.573Z",
        "gameDuration":1748,"gameId":8721485206,"gameMode":"CLASSIC","gameType":"MATCHED_GAME",
        "gameVersion":"16.7","mapId":11,"platformId":"HN10","queueId":420,"seasonId":0,"teams":[]})");
    // nlohmann/json turns a braced list into an object when each element is a pair starting with a
    // string, so this is an array holding one object with the keys participantId and player.
    g["participantIdentities"] = Json::array({{{"participantId", 1}, {"player", player_doc()}}});
    g["participants"] = Json::array({participant_doc(100, 12000)});
    return g;
}

Json history_doc() {
    Json h = Json::object();
    h["accountId"] = 0;
    h["platformId"] = "HN10";
    // The list of games sits one level down, in an object that has its own games key. begIndex and
    // endIndex are left out of the document on purpose of the default checks, as are mvp,
    // queueName and gameDetail in game_doc.
    h["games"] = {{"gameBeginDate", ""}, {"gameCount", 1}, {"games", Json::array({game_doc()})}};
    return h;
}

Json member_doc() {
    // Holds all 34 keys a Member requires, in alphabetical order, which values_of relies on to
    // produce the array form. The four nulls are at the untyped keys; a null at a typed key such
    // as botId is refused.
    return Json::parse(R"({"allowedChangeActivity":true,"allowedInviteOthers":true,"allowedKickOthers":true,
        "allowedStartActivity":true,"allowedToggleInvite":true,"autoFillEligible":false,
        "autoFillProtectedForPromos":false,"autoFillProtectedForRemedy":false,
        "autoFillProtectedForSoloing":false,"autoFillProtectedForStreaking":false,"botChampionId":0,
        "botDifficulty":"NONE","botId":"","botPosition":"","botUuid":"","firstPositionPreference":"MIDDLE",
        "intraSubteamPosition":null,"isBot":false,"isLeader":true,"isSpectator":false,"memberData":null,
        "playerSlots":[],"puuid":"p-1","ready":true,"secondPositionPreference":"TOP",
        "showGhostedBanner":false,"strawberryMapId":null,"subteamIndex":null,"summonerIconId":29,
        "summonerId":2814523,"summonerInternalName":"","summonerLevel":30,"summonerName":"Name","teamId":100})");
}

Json game_config_doc() {
    Json c = Json::parse(R"({"allowablePremadeSizes":[1,2],"customLobbyName":"","customMutatorName":"",
        "customRewardsDisabledReasons":[],"customSpectatorPolicy":"NotAllowed","customSpectators":[],
        "customTeam100":[],"customTeam200":[],"gameMode":"CLASSIC","isCustom":false,"isLobbyFull":false,
        "isTeamBuilderManaged":true,"mapId":11,"maxHumanPlayers":0,"maxLobbySize":2,"maxTeamSize":5,
        "pickType":"","premadeSizeAllowed":true,"queueId":420,"shouldForceScarcePositionSelection":false,
        "showPositionSelector":true,"showQuickPlaySlotSelection":false})");
    return c;
}

// Holds exactly the 14 keys a Lobby requires. localMember and members[0] are separate copies of
// the same member, so a test that changes one leaves the other intact.
Json lobby_doc() {
    Json l = Json::object();
    l["canStartActivity"] = true;
    l["gameConfig"] = game_config_doc();
    l["invitations"] = Json::array();
    l["localMember"] = member_doc();
    l["members"] = Json::array({member_doc()});
    l["mucJwtDto"] = nullptr;
    l["multiUserChatId"] = "chat";
    l["multiUserChatPassword"] = "s3cret";
    l["partyId"] = "party";
    l["partyType"] = "open";
    l["popularChampions"] = Json::array();
    l["restrictions"] = nullptr;
    l["scarcePositions"] = Json::array();
    l["warnings"] = nullptr;
    return l;
}

std::string text(const Json& j) { return j.dump(); }

// The array form of a record document: its values in the document's key order.
Json values_of(const Json& object) {
    Json a = Json::array();
    // The result matches the record's array form only if the document's key order equals the
    // declared order. lobby_doc and member_doc write their keys alphabetically, so the outcome is
    // the same whether Json sorts its keys or keeps insertion order. Only the outer object is
    // flattened; nested objects stay objects.
    for (const auto& [key, value] : object.items()) a.push_back(value);
    return a;
}

// Summoner and ranked standing.

TEST(SummonerRecord, KeepsTheFiveKeysOfAnyOfTheClientsSummonerDocuments) {
    const auto s = decode_ok<Summoner>(text(summoner_doc()));
    EXPECT_EQ(s, (Summoner{"Name", "TAG", 30, 4567, "p-1"}));
    // The array form carries just the five declared values in declared order. The client's other
    // keys have no slot in it.
    EXPECT_EQ(decode_ok<Summoner>(R"(["Name", "TAG", 30, 4567, "p-1"])"), s);
    Json negative = summoner_doc();
    // The level is a plain signed 32-bit number with no lower bound of its own, so -1 decodes
    // instead of being refused.
    negative["summonerLevel"] = -1;
    EXPECT_EQ(decode_ok<Summoner>(text(negative)).summoner_level, -1);
}

TEST(SummonerRecord, RefusesWhatTheKindsForbid) {
    Json no_tag = summoner_doc();
    no_tag.erase("tagLine");
    expect_failure<Summoner>(text(no_tag), "missing field `tagLine`");
    Json float_level = summoner_doc();
    // The value is written out as 30.0, and a number with a decimal point is refused for an
    // integer key even when its fraction is zero.
    float_level["summonerLevel"] = 30.0;
    expect_failure<Summoner>(text(float_level), "invalid type: floating point `30.0`, expected i32");
    // The messages here include the position. In the first case the tenth digit of 2147483648, one
    // above the 32-bit maximum, is at column 27. The range error comes first even though the other
    // four keys are missing, since those can only be missed once the object ends.
    expect_refusals<Summoner>({
        {R"({"summonerLevel":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 27"},
        {R"(["Name"])", "invalid length 1, expected struct Summoner with 5 elements at line 1 column 8"},
    });
}

TEST(RankRecord, KeepsTheTwoQueuesAndDefaultsTheDisplayNames) {
    const auto rank = decode_ok<Rank>(text(rank_doc()));
    const QueueInfo& solo = rank.queue_map.ranked_solo_5x5;
    EXPECT_EQ(solo.queue_type, "RANKED_SOLO_5x5");
    // Neither display name is in the document, so both must be empty. Setting tierCn further down
    // shows that a supplied value replaces the default.
    EXPECT_EQ(solo.queue_type_cn, "");
    EXPECT_EQ(solo.tier_cn, "");
    EXPECT_EQ(solo.division, "II");
    EXPECT_EQ(solo.highest_tier, "GOLD");
    EXPECT_EQ(solo.league_points, 75);
    EXPECT_EQ(rank.queue_map.ranked_flex_sr.queue_type, "RANKED_FLEX_SR");

    Json named = rank_doc();
    named["queueMap"]["RANKED_FLEX_SR"]["tierCn"] = "白银";
    EXPECT_EQ(decode_ok<Rank>(text(named)).queue_map.ranked_flex_sr.tier_cn, "白银");
}

// Missing keys, nulls and wrong kinds inside one queue each fail the entire Rank. In the array
// forms, the reported length is the slot where decoding stopped, not the number of values given:
// ["RANKED_SOLO_5x5"] has one value, queueTypeCn in the second slot is defaulted, and the required
// division in the third is missing, which gives length 2. Four values give 5 in the same way,
// because tierCn is defaulted.
TEST(RankRecord, FailsAsAWholeForAnyBadQueue) {
    Json no_flex = rank_doc();
    no_flex["queueMap"].erase("RANKED_FLEX_SR");
    expect_failure<Rank>(text(no_flex), "missing field `RANKED_FLEX_SR`");
    Json null_tier = rank_doc();
    // A default covers an absent key only. A key that is present with null is checked as a string
    // and refused.
    null_tier["queueMap"]["RANKED_SOLO_5x5"]["tierCn"] = nullptr;
    expect_failure<Rank>(text(null_tier), "invalid type: null, expected a string");
    Json numeric_flag = rank_doc();
    numeric_flag["queueMap"]["RANKED_SOLO_5x5"]["isProvisional"] = 0;
    expect_failure<Rank>(text(numeric_flag), "invalid type: integer `0`, expected a boolean");
    Json fraction = rank_doc();
    fraction["queueMap"]["RANKED_SOLO_5x5"]["leaguePoints"] = 75.5;
    expect_failure<Rank>(text(fraction), "invalid type: floating point `75.5`, expected i32");
    expect_refusals<Rank>({
        {R"({"queueMap":null})", "invalid type: null, expected struct QueueMap at line 1 column 16"},
    });
    // The queue map is pasted in twice as text because a JSON value holds a key once. It has to be
    // a complete, valid map, or the first copy would fail before the decoder reached the second
    // key.
    const std::string queue_map = text(rank_doc()["queueMap"]);
    expect_failure<Rank>(R"({"queueMap":)" + queue_map + R"(,"queueMap":)" + queue_map + "}",
                         "duplicate field `queueMap`");
    // Array forms: defaulted display names are skipped over on the way to the failure.
    expect_refusals<QueueInfo>({
        {R"(["RANKED_SOLO_5x5"])", "invalid length 2, expected struct QueueInfo with 11 elements at line 1 column 19"},
        {R"(["q", "", "I", "GOLD"])",
         "invalid length 5, expected struct QueueInfo with 11 elements at line 1 column 22"},
    });
}

// Match history and participants.

TEST(MatchHistoryRecord, DecodesTheClientsNestingAndDefaultsTheSystemsKeys) {
    // The document has none of mvp, queueName, gameDetail, begIndex and endIndex, so the checks on
    // those five see only defaults. The rest must come through two levels of games.
    const auto history = decode_ok<MatchHistory>(text(history_doc()));
    EXPECT_EQ(history.platform_id, "HN10");
    EXPECT_EQ(history.beg_index, 0);
    EXPECT_EQ(history.end_index, 0);
    // ASSERT_EQ stops the test here if the list has the wrong size, because the next line indexes
    // it.
    ASSERT_EQ(history.games.games.size(), 1u);
    const Game& game = history.games.games[0];
    EXPECT_EQ(game.mvp, "");
    EXPECT_EQ(game.queue_name, "");
    EXPECT_EQ(game.game_detail, GameDetail{});
    EXPECT_EQ(game.game_id, 8721485206);
    EXPECT_EQ(game.queue_id, 420);
    ASSERT_EQ(game.participants.size(), 1u);
    EXPECT_EQ(game.participants[0].champion_id, 157);
    EXPECT_EQ(game.participants[0].stats.gold_earned, 12000);
    // 17299478982 is above the 32-bit unsigned maximum of 4294967295, so a narrower member would
    // change the id.
    EXPECT_EQ(game.participant_identities[0].player.summoner_id, 17299478982);
    EXPECT_EQ(game.participant_identities[0].player.tag_line, "25837");

    Json empty = history_doc();
    empty["games"]["games"] = Json::array();
    EXPECT_TRUE(decode_ok<MatchHistory>(text(empty)).games.games.empty());
}

TEST(MatchHistoryRecord, FailsAsAWholeForAnyBadGame) {
    Json no_platform = history_doc();
    no_platform.erase("platformId");
    expect_failure<MatchHistory>(text(no_platform), "missing field `platformId`");
    Json flat = history_doc();
    // With the wrapper removed, the bare list is read as the array form of GamesWrapper. Its only
    // slot expects the list of games but finds the first game's object, hence "map" where a
    // sequence was expected.
    flat["games"] = flat["games"]["games"];
    expect_failure<MatchHistory>(text(flat), "invalid type: map, expected a sequence");
    Json flat_empty = history_doc();
    // The same flattening with no games fails differently: there is no first slot to look at, so
    // the error is about length 0. An empty history is accepted only inside its wrapper.
    flat_empty["games"] = Json::array();
    expect_failure<MatchHistory>(text(flat_empty), "invalid length 0, expected struct GamesWrapper with 1 element");
    Json text_id = history_doc();
    text_id["games"]["games"][0]["gameId"] = "8721485206";
    expect_failure<MatchHistory>(text(text_id), "invalid type: string \"8721485206\", expected i64");
    Json null_detail = history_doc();
    // gameDetail may be left out, as game_doc does, but an explicit null is not treated as absent.
    null_detail["games"]["games"][0]["gameDetail"] = nullptr;
    expect_failure<MatchHistory>(text(null_detail), "invalid type: null, expected struct GameDetail");
    Json case_id = history_doc();
    auto& game = case_id["games"]["games"][0];
    // The value is copied to the new spelling before the old key is erased. Keys match by exact
    // case, so gameID is skipped as unknown and gameId counts as missing.
    game["gameID"] = game["gameId"];
    game.erase("gameId");
    expect_failure<MatchHistory>(text(case_id), "missing field `gameId`");
    Json null_list = history_doc();
    null_list["games"]["games"][0]["participants"] = nullptr;
    expect_failure<MatchHistory>(text(null_list), "invalid type: null, expected a sequence");
}

TEST(ParticipantRecords, DefaultTheAddedKeysAndRefuseNullForThem) {
    const auto stats = decode_ok<Stats>(text(stats_doc()));
    EXPECT_EQ(stats.group_rate, 0);
    EXPECT_EQ(stats.gold_earned_rate, 0);
    EXPECT_EQ(stats.heal_rate, 0);
    EXPECT_TRUE(stats.win);
    Json grouped = stats_doc();
    grouped["groupRate"] = 7;
    EXPECT_EQ(decode_ok<Stats>(text(grouped)).group_rate, 7);
    Json null_rate = stats_doc();
    null_rate["healRate"] = nullptr;
    expect_failure<Stats>(text(null_rate), "invalid type: null, expected i32");
    // Two required keys are missing, and the error names win because it is declared before kills.
    // The order of the document plays no part.
    Json no_win_no_kills = stats_doc();
    no_win_no_kills.erase("win");
    no_win_no_kills.erase("kills");
    expect_failure<Stats>(text(no_win_no_kills), "missing field `win`");
    Json extremes = stats_doc();
    // Both ends of the signed 32-bit range must decode unchanged.
    extremes["kills"] = 2147483647;
    extremes["deaths"] = -2147483648;
    const auto extreme = decode_ok<Stats>(text(extremes));
    EXPECT_EQ(extreme.kills, 2147483647);
    EXPECT_EQ(extreme.deaths, -2147483648);

    Json no_puuid = player_doc();
    // A Player without a puuid decodes to an empty one, while the OnePlayer entries in a gameflow
    // or champion select session fail without theirs.
    no_puuid.erase("puuid");
    EXPECT_EQ(decode_ok<Player>(text(no_puuid)).puuid, "");
    Json null_puuid = player_doc();
    null_puuid["puuid"] = nullptr;
    expect_failure<Player>(text(null_puuid), "invalid type: null, expected a string");
    Json no_name = player_doc();
    no_name.erase("summonerName");
    expect_failure<Player>(text(no_name), "missing field `summonerName`");
    Json big_account = player_doc();
    // This is the largest signed 64-bit value and is accepted. The refusal below uses the next
    // integer up and points at its last digit, in column 32.
    big_account["accountId"] = 9223372036854775807;
    EXPECT_EQ(decode_ok<Player>(text(big_account)).account_id, 9223372036854775807);
    expect_refusals<Player>({
        {R"({"accountId":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
    });
}

TEST(ParticipantRecords, ArrayFormsNeedEveryRequiredKey) {
    expect_refusals<ParticipantIdentity>({
        {"[]", "invalid length 0, expected struct ParticipantIdentity with 1 element at line 1 column 2"},
    });
    // Array and object forms can be mixed by level: the identity is a one-element array whose
    // single slot holds the player as an object.
    const auto identity = decode_ok<ParticipantIdentity>("[" + text(player_doc()) + "]");
    EXPECT_EQ(identity.player.game_name, "G");
    // Six values fill every slot up to summonerId. Only puuid, the seventh, is left, and because
    // it has a default the short array is accepted.
    EXPECT_EQ(decode_ok<Player>(R"([1, "HN10", "", "G", "T", 2])").puuid, "");

    // Builds an array of n values: true for win, then 1 to n - 1, so each number equals its slot.
    // A value read back therefore shows which slot it came from; numbers(20) ends with 19, the
    // slot of totalMinionsKilled.
    const auto numbers = [](int n) {
        std::string s = "[true";
        for (int i = 1; i < n; ++i) s += "," + std::to_string(i);
        return s + "]";
    };
    const auto twenty = decode_ok<Stats>(numbers(20));
    EXPECT_EQ(twenty.total_minions_killed, 19);
    EXPECT_EQ(twenty.group_rate, 0);
    // With 22 values groupRate takes 20 and goldEarnedRate takes 21, and the remaining three rates
    // are defaulted.
    EXPECT_EQ(decode_ok<Stats>(numbers(22)).gold_earned_rate, 21);
    // The limits on either side: 19 values stop short of the last required slot, and 26 leave one
    // value over after all 25 slots are filled, which is reported as trailing characters, not as a
    // length.
    expect_failure<Stats>(numbers(19), "invalid length 19, expected struct Stats with 25 elements");
    expect_failure<Stats>(numbers(26), "trailing characters");
}

// Gameflow session and champion select.

Json session_doc() {
    // The queue lists id before type, and the two teams differ in their extra keys, so the checks
    // depend on key names and not on position. The gameId is the 64-bit maximum.
    return Json::parse(R"({"gameClient":{"running":true,"serverIp":"127.0.0.1"},"map":{"id":12},
        "gameData":{"gameId":9223372036854775807,"gameName":"","isCustomGame":false,"password":"",
          "playerChampionSelections":[{"championId":1,"selectedSkinIndex":0}],
          "queue":{"id":450,"type":"ARAM_UNRANKED_5x5","mapId":12,"gameMutators":[]},
          "spectatorsAllowed":false,
          "teamOne":[{"championId":157,"puuid":"a","summonerId":1,"selectedPosition":""}],
          "teamTwo":[{"championId":-1,"puuid":"b"}]},
        "phase":"InProgress","gameDodge":{"state":"Invalid"}})");
}

TEST(GameflowSessionRecords, KeepTheQueueAndBothTeams) {
    const auto session = decode_ok<Session>(text(session_doc()));
    EXPECT_EQ(session.phase, "InProgress");
    EXPECT_EQ(session.game_data.game_id, 9223372036854775807);
    // Queue is declared as type, then id, the reverse of the document's order.
    EXPECT_EQ(session.game_data.queue, (Queue{"ARAM_UNRANKED_5x5", 450}));
    EXPECT_EQ(session.game_data.team_one, (std::vector<OnePlayer>{{157, "a"}}));
    // A championId of -1 is kept as it is, not refused or turned into 0.
    EXPECT_EQ(session.game_data.team_two, (std::vector<OnePlayer>{{-1, "b"}}));

    Json empty_teams = session_doc();
    empty_teams["gameData"]["teamOne"] = Json::array();
    empty_teams["gameData"]["teamTwo"] = Json::array();
    EXPECT_TRUE(decode_ok<Session>(text(empty_teams)).game_data.team_one.empty());
}

TEST(GameflowSessionRecords, EveryKeyIsRequired) {
    Json no_puuid = session_doc();
    // One incomplete player in one team is enough to fail the whole session; no partial team is
    // returned.
    no_puuid["gameData"]["teamTwo"][0].erase("puuid");
    expect_failure<Session>(text(no_puuid), "missing field `puuid`");
    Json null_puuid = session_doc();
    null_puuid["gameData"]["teamOne"][0]["puuid"] = nullptr;
    expect_failure<Session>(text(null_puuid), "invalid type: null, expected a string");
    Json no_custom = session_doc();
    no_custom["gameData"].erase("isCustomGame");
    expect_failure<Session>(text(no_custom), "missing field `isCustomGame`");
    Json numeric_custom = session_doc();
    numeric_custom["gameData"]["isCustomGame"] = 0;
    expect_failure<Session>(text(numeric_custom), "invalid type: integer `0`, expected a boolean");
    Json queue_range = session_doc();
    queue_range["gameData"]["queue"]["id"] = 2147483648;
    expect_failure<Session>(text(queue_range), "invalid value: integer `2147483648`, expected i32");
    Json renamed = session_doc();
    // The game data is still present under a different capitalisation, but that spelling is an
    // unknown key, so the required one is missing.
    renamed["GameData"] = renamed["gameData"];
    renamed.erase("gameData");
    expect_failure<Session>(text(renamed), "missing field `gameData`");
    // A repeated key is refused as soon as its name has been read, at column 20, before its second
    // value. In the other case the outer object is not closed, but the number at column 41 fails
    // first, so the message is about its range.
    expect_refusals<Session>({
        {R"({"phase":"a","phase":"b"})", "duplicate field `phase` at line 1 column 20"},
        {R"({"gameData":{"gameId":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 41"},
    });
    expect_refusals<Queue>({
        {R"(["ARAM"])", "invalid length 1, expected struct Queue with 2 elements at line 1 column 8"},
    });
    EXPECT_EQ(decode_ok<Queue>(R"({"type":"x","id":-1})").id, -1);
}

// Builds one action from the five values that the tests vary. pickTurn and duration are extra keys
// that Action does not keep.
Json action_doc(int actor, int id, int champion, bool completed, const char* type) {
    Json a = Json::parse(R"({"isAllyAction":true,"isInProgress":false,"pickTurn":1,"duration":0})");
    a["actorCellId"] = actor;
    a["id"] = id;
    a["championId"] = champion;
    a["completed"] = completed;
    a["type"] = type;
    return a;
}

Json select_doc() {
    Json d = Json::parse(R"({"allowRerolling":false,"bans":{"myTeamBans":[],"numBans":0},"benchChampions":[],
        "chatDetails":{"mucJwtDto":{"jwt":"x"}},"isSpectating":false,"localPlayerCellId":2,
        "myTeam":[{"assignedPosition":"","cellId":2,"championId":157,"puuid":"a","spell1Id":4}],
        "theirTeam":[],"trades":[],
        "timer":{"adjustedTimeLeftInPhase":29184,"internalNowInPhase":1702034294810,"isInfinite":false,
                 "phase":"BAN_PICK","totalTimeInPhase":30000}})");
    // actions is a list of turn groups, each itself a list: two bans in the first group and one
    // pick in the second. Tests index it as [group][action].
    d["actions"] = Json::array({Json::array({action_doc(2, 1, 0, false, "ban"), action_doc(7, 2, 84, true, "ban")}),
                                Json::array({action_doc(2, 3, 157, false, "pick")})});
    return d;
}

TEST(ChampSelectRecords, KeepTheTurnGroupsTheTeamAndTheTimer) {
    const auto session = decode_ok<SelectSession>(text(select_doc()));
    EXPECT_EQ(session.local_player_cell_id, 2);
    EXPECT_EQ(session.my_team, (std::vector<OnePlayer>{{157, "a"}}));
    ASSERT_EQ(session.actions.size(), 2u);
    ASSERT_EQ(session.actions[0].size(), 2u);
    // Decoded fields are listed in declared order: 7 is the actor's cell, 2 the action id and 84
    // the champion, then the three flags and the type.
    EXPECT_EQ(session.actions[0][1], (Action{7, 2, 84, true, true, false, "ban"}));
    EXPECT_EQ(session.actions[1][0].type, "pick");
    EXPECT_EQ(session.timer.phase, "BAN_PICK");
    EXPECT_EQ(session.timer.total_time_in_phase, 30000.0);
    // 1702034294810 is far above the 32-bit range but below 2^53, so a double holds it exactly and
    // plain equality works.
    EXPECT_EQ(session.timer.internal_now_in_phase, 1702034294810.0);

    Json no_groups = select_doc();
    no_groups["actions"] = Json::array();
    EXPECT_TRUE(decode_ok<SelectSession>(text(no_groups)).actions.empty());
    Json one_empty = select_doc();
    // One group with no actions is different from no groups at all: the outer list keeps its one
    // entry, and that entry is empty.
    one_empty["actions"] = Json::array({Json::array()});
    const auto one = decode_ok<SelectSession>(text(one_empty));
    ASSERT_EQ(one.actions.size(), 1u);
    EXPECT_TRUE(one.actions[0].empty());
    Json empty_timer = select_doc();
    // An empty timer object gives a default Timer, so none of its keys is required. The timer key
    // itself is, as the next test checks.
    empty_timer["timer"] = Json::object();
    EXPECT_EQ(decode_ok<SelectSession>(text(empty_timer)).timer, Timer{});
}

TEST(ChampSelectRecords, RefuseMissingKeysAndWrongKinds) {
    Json no_timer = select_doc();
    no_timer.erase("timer");
    expect_failure<SelectSession>(text(no_timer), "missing field `timer`");
    Json no_ally = select_doc();
    no_ally["actions"][1][0].erase("isAllyAction");
    expect_failure<SelectSession>(text(no_ally), "missing field `isAllyAction`");
    Json float_champion = select_doc();
    float_champion["actions"][0][0]["championId"] = 157.0;
    expect_failure<SelectSession>(text(float_champion), "invalid type: floating point `157.0`, expected i32");
    Json flat_actions = select_doc();
    // A single action is placed where a group should be, so the decoder finds a map at the level
    // where it expects a sequence.
    flat_actions["actions"] = Json::array({action_doc(2, 1, 0, false, "ban")});
    expect_failure<SelectSession>(text(flat_actions), "invalid type: map, expected a sequence");
    Json no_member_puuid = select_doc();
    no_member_puuid["myTeam"][0].erase("puuid");
    expect_failure<SelectSession>(text(no_member_puuid), "missing field `puuid`");
    // Both empty lists are accepted for the first two slots, so the failure comes at the third
    // with length 2. In the second case the wrong kind of timer is reported before the missing
    // keys are.
    expect_refusals<SelectSession>({
        {R"([[], []])", "invalid length 2, expected struct SelectSession with 4 elements at line 1 column 8"},
        {R"({"timer":5})", "invalid type: integer `5`, expected struct Timer at line 1 column 10"},
    });
    expect_refusals<Action>({
        {R"([1, 2, 3, true])", "invalid length 4, expected struct Action with 7 elements at line 1 column 15"},
        {R"("pick")", "invalid type: string \"pick\", expected struct Action at line 1 column 6"},
    });
}

// Lobby and its members: every key required; four untyped values per member.

TEST(LobbyRecords, DecodeTheWholeLobby) {
    Json doc = lobby_doc();
    doc["gameConfig"]["customTeam100"] = Json::array({member_doc()});
    // perks is a string that happens to contain JSON. It must stay text, as the check on
    // player_slots below shows, and not be parsed into a value.
    doc["members"][0]["playerSlots"] = Json::parse(
        R"([{"championId":1,"perks":"{\"perkIds\":[]}","positionPreference":"","skinId":0,"spell1":4,"spell2":14}])");
    // memberData is untyped, so a nested object with a mixed array and a null inside must be kept
    // whole.
    doc["members"][0]["memberData"] = {{"nested", {{"deep", Json::array({1, nullptr})}}}};
    doc["members"][0]["subteamIndex"] = 2;
    // invitations must be a list, but its elements are untyped, so a null and an object can stand
    // side by side.
    doc["invitations"] = Json::array({nullptr, {{"invitationId", "x"}}});
    doc["warnings"] = Json::array();
    // Unknown keys are added at two levels, each with a nested value, so skipping one has to pass
    // over everything inside it.
    doc["extra"] = {{"nested", Json::array({Json::object()})}};
    doc["gameConfig"]["extra"] = Json::array({Json::array()});
    const auto lobby = decode_ok<Lobby>(text(doc));
    EXPECT_EQ(lobby.multi_user_chat_password, "s3cret");
    EXPECT_FALSE(lobby.game_config.is_custom);
    ASSERT_EQ(lobby.members.size(), 1u);
    const Member& m = lobby.members[0];
    EXPECT_EQ(m.puuid, "p-1");
    EXPECT_TRUE(m.is_leader);
    EXPECT_EQ(m.member_data["nested"]["deep"][0], 1);
    EXPECT_TRUE(m.member_data["nested"]["deep"][1].is_null());
    EXPECT_TRUE(m.strawberry_map_id.is_null());
    EXPECT_EQ(m.subteam_index, 2);
    ASSERT_EQ(m.player_slots.size(), 1u);
    EXPECT_EQ(m.player_slots[0].perks, "{\"perkIds\":[]}");
    EXPECT_EQ(lobby.game_config.custom_team_100.size(), 1u);
    EXPECT_EQ(lobby.invitations.size(), 2u);
    EXPECT_TRUE(lobby.invitations[0].is_null());
    EXPECT_TRUE(lobby.muc_jwt_dto.is_null());
    EXPECT_TRUE(lobby.warnings.is_array());

    Json custom = lobby_doc();
    custom["gameConfig"]["isCustom"] = true;
    EXPECT_TRUE(decode_ok<Lobby>(text(custom)).game_config.is_custom);
    Json summoner_id = lobby_doc();
    // 4000000000 does not fit in a signed 32-bit number, but summonerId accepts it. The next test
    // uses the same number to show that summonerLevel, botChampionId and summonerIconId refuse it.
    summoner_id["members"][0]["summonerId"] = 4000000000;
    EXPECT_EQ(decode_ok<Lobby>(text(summoner_id)).members[0].summoner_id, 4000000000);
}

TEST(LobbyRecords, EveryKeyOfEveryLevelIsRequiredAndTyped) {
    struct Case {
        // A plain function pointer is enough because no lambda in the table captures anything; a
        // case that needed a local variable would not convert to this type.
        void (*change)(Json&);
        std::string_view message;
    };
    const Case cases[] = {
        {[](Json& d) { d["invitations"] = nullptr; }, "invalid type: null, expected a sequence"},
        {[](Json& d) { d.erase("warnings"); }, "missing field `warnings`"},
        {[](Json& d) {
             // Both keys are gone, yet the error names canStartActivity, which is declared first.
             // The pair puuid and teamId below checks the same rule for a member.
             d.erase("partyId");
             d.erase("canStartActivity");
         },
         "missing field `canStartActivity`"},
        {[](Json& d) { d["gameConfig"].erase("showQuickPlaySlotSelection"); },
         "missing field `showQuickPlaySlotSelection`"},
        {[](Json& d) {
             // A custom team holds full members, so an entry there needs all of a member's keys,
             // just as one in members does.
             d["gameConfig"]["customTeam200"] = Json::array({member_doc()});
             d["gameConfig"]["customTeam200"][0].erase("ready");
         },
         "missing field `ready`"},
        {[](Json& d) { d["gameConfig"]["queueId"] = 2147483648; }, "invalid value: integer `2147483648`, expected i32"},
        {[](Json& d) { d["gameConfig"]["mapId"] = 11.0; }, "invalid type: floating point `11.0`, expected i32"},
        {[](Json& d) { d["gameConfig"] = nullptr; }, "invalid type: null, expected struct GameConfig"},
        {[](Json& d) {
             d["members"][0].erase("puuid");
             d["members"][0].erase("teamId");
         },
         "missing field `puuid`"},
        {[](Json& d) { d["members"][0]["botId"] = nullptr; }, "invalid type: null, expected a string"},
        {[](Json& d) { d["members"][0]["isBot"] = nullptr; }, "invalid type: null, expected a boolean"},
        {[](Json& d) { d["members"][0]["teamId"] = nullptr; }, "invalid type: null, expected i32"},
        {[](Json& d) { d["members"][0]["playerSlots"] = nullptr; }, "invalid type: null, expected a sequence"},
        {[](Json& d) { d["members"][0]["teamId"] = 100.5; }, "invalid type: floating point `100.5`, expected i32"},
        {[](Json& d) { d["localMember"]["summonerLevel"] = 4000000000; },
         "invalid value: integer `4000000000`, expected i32"},
        {[](Json& d) { d["members"][0]["botChampionId"] = 4000000000; },
         "invalid value: integer `4000000000`, expected i32"},
        {[](Json& d) { d["members"][0]["summonerIconId"] = 4000000000; },
         "invalid value: integer `4000000000`, expected i32"},
        {[](Json& d) {
             // The list holds one object with only championId. Of the five missing keys, perks is
             // the next one declared, so it is the one reported.
             d["members"][0]["playerSlots"] = Json::array({{{"championId", 1}}});
         },
         "missing field `perks`"},
        {[](Json& d) {
             // As an array, the three values fill championId, perks and positionPreference. The
             // fourth slot is required and missing, which gives length 3.
             d["members"][0]["playerSlots"] = Json::array({Json::array({1, "", ""})});
         },
         "invalid length 3, expected struct PlayerSlot with 6 elements"},
        {[](Json& d) { d["members"][0]["playerSlots"] = Json::array({7}); },
         "invalid type: integer `7`, expected struct PlayerSlot"},
        {[](Json& d) { d["members"] = Json::array({"member"}); },
         "invalid type: string \"member\", expected struct Member"},
        {[](Json& d) {
             // The member becomes an array of its 34 values and then loses the last one, teamId.
             // No Member key has a default, so 33 values are too few.
             Json a = values_of(member_doc());
             a.erase(a.end() - 1);
             d["members"] = Json::array({a});
         },
         "invalid length 33, expected struct Member with 34 elements"},
        {[](Json& d) {
             d["members"][0]["IsLeader"] = true;
             d["members"][0].erase("isLeader");
         },
         "missing field `isLeader`"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new document, so a change made by one case cannot affect the
        // next.
        Json doc = lobby_doc();
        c.change(doc);
        expect_failure<Lobby>(text(doc), c.message);
    }
    // Repeated keys cannot be built through the JSON value; they are spliced in.
    std::string twice = text(lobby_doc());
    // Position 1 is directly after the opening brace, so the added key comes first and the lobby's
    // own partyId becomes the duplicate.
    twice.insert(1, R"("partyId":"a",)");
    expect_failure<Lobby>(twice, "duplicate field `partyId`");
    std::string leader_twice = text(lobby_doc());
    // The first isLeader in the text belongs to localMember, which comes before members. The extra
    // pair goes right in front of it, so the repeat happens inside a nested record.
    leader_twice.insert(leader_twice.find(R"("isLeader")"), R"("isLeader":true,)");
    expect_failure<Lobby>(leader_twice, "duplicate field `isLeader`");
}

TEST(LobbyRecords, TheChatPasswordNeverAppearsInAMessage) {
    // One value for each wrong kind, paired by index with the messages below, so the two arrays
    // must keep the same order and length. The messages name just the kind, without the value that
    // other keys show in backticks.
    const Json wrong_kinds[] = {Json(918273645), Json(-0.5), Json(true), Json::array({"pw"}), Json(nullptr)};
    const std::string_view messages[] = {
        "invalid type: integer, expected a string", "invalid type: floating point, expected a string",
        "invalid type: boolean, expected a string", "invalid type: sequence, expected a string",
        "invalid type: null, expected a string"};
    for (std::size_t i = 0; i < std::size(wrong_kinds); ++i) {
        Json doc = lobby_doc();
        doc["multiUserChatPassword"] = wrong_kinds[i];
        expect_failure<Lobby>(text(doc), messages[i]);
    }
    Json as_array = values_of(lobby_doc());
    // Slot 7 is multiUserChatPassword, counting from zero in lobby_doc. In array form no key name
    // precedes the value, so the hiding has to work by slot as well.
    as_array[7] = 918273645;
    // decode_document is called directly because the test has to search the error text for the
    // digits, not compare it with a fixed message. The assertion comes first since error() is
    // meaningful only when decoding failed.
    const auto decoded = decode_document<Lobby>(text(as_array));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().find("918273645"), std::string::npos) << decoded.error();
    // Other keys still name what they found.
    Json party = lobby_doc();
    // The same number under partyId is quoted in full, which shows that the value is withheld for
    // the password and not for every string key.
    party["partyId"] = 918273645;
    expect_failure<Lobby>(text(party), "invalid type: integer `918273645`, expected a string");
}

TEST(LobbyRecords, ArrayFormsTakeTheValuesInTableOrder) {
    const Json member = values_of(member_doc());
    Json as_array = lobby_doc();
    // Only the member is an array here while the lobby stays an object, so the form is chosen
    // separately at each level.
    as_array["members"] = Json::array({member});
    EXPECT_EQ(decode_ok<Lobby>(text(as_array)).members[0].puuid, "p-1");

    const Json lobby = values_of(lobby_doc());
    EXPECT_EQ(decode_ok<Lobby>(text(lobby)).party_id, "party");
    Json fifteen = lobby;
    // All 14 slots are already filled, so a fifteenth value is reported as trailing characters.
    // Removing the last value instead gives a length error, because every Lobby key is required.
    fifteen.push_back(1);
    expect_failure<Lobby>(text(fifteen), "trailing characters");
    Json thirteen = lobby;
    thirteen.erase(thirteen.end() - 1);
    expect_failure<Lobby>(text(thirteen), "invalid length 13, expected struct Lobby with 14 elements");
    expect_failure<Lobby>("[]", "invalid length 0, expected struct Lobby with 14 elements");
    expect_failure<Lobby>("true", "invalid type: boolean `true`, expected struct Lobby");
}

TEST(LobbyRecords, UntypedValuesNestWithinTheTypedLimit) {
    // Lobby (1) > members (2) > Member (3) > memberData (4...): 124 more levels is one too many.
    const auto with_member_data = [](std::size_t levels) {
        std::string doc = text(lobby_doc());
        const std::string key = R"("memberData":null)";
        // The search starts at "members" because localMember also contains a null memberData and
        // comes earlier in the text. Replacing that one would put the brackets one level higher
        // and shift the limit by one.
        const std::size_t at = doc.find(key, doc.find(R"("members")"));
        return doc.replace(at, key.size(), R"("memberData":)" + std::string(levels, '[') + std::string(levels, ']'));
    };
    // Three levels enclose memberData, so 124 brackets reach depth 127 and decode, while 125 reach
    // depth 128 and are refused. Untyped values thus share one depth count with the typed records
    // around them.
    EXPECT_TRUE(decode_document<Lobby>(with_member_data(124)).has_value());
    expect_failure<Lobby>(with_member_data(125), "recursion limit exceeded");
}

// Game-data lists.

TEST(GameDataRecords, DecodeWholeListsInDocumentOrder) {
    const auto items = decode_ok<std::vector<Item>>(
        R"([{"id":1001,"name":"Boots","iconPath":"/a.png","price":300,"categories":["Boots"]},)"
        R"({"id":-1,"iconPath":""},{"id":9223372036854775807,"iconPath":"x"},[7,"y"],{"id":7,"iconPath":"z"}])");
    // All five entries are kept in order, including the array form [7,"y"] and a later object with
    // the same id 7. The list does not merge duplicates or drop negative ids.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], (Item{1001, "/a.png"}));
    EXPECT_EQ(items[1].id, -1);
    EXPECT_EQ(items[2].id, 9223372036854775807);
    EXPECT_EQ(items[3], (Item{7, "y"}));
    EXPECT_EQ(items[4], (Item{7, "z"}));
    EXPECT_TRUE(decode_ok<std::vector<Spell>>("[]").empty());
    const auto champions = decode_ok<std::vector<Champion>>(
        R"([{"id":157,"name":"N","description":"D","alias":"Yasuo","contentId":"c","squarePortraitPath":"/p",)"
        R"("roles":["fighter"]}])");
    // The fields follow declared order, with description before alias. roles is an extra key and
    // is skipped.
    EXPECT_EQ(champions[0], (Champion{157, "N", "D", "Yasuo", "c", "/p"}));
}

TEST(GameDataRecords, OneBadEntryFailsTheList) {
    // A valid first item does not rescue the list: the 1.5 in the second ends at column 33 and
    // fails the whole decode. An object in place of the list is refused at its opening brace,
    // column 1, before its contents are read.
    expect_refusals<std::vector<Item>>({
        {R"([{"id":1,"iconPath":""},{"id":1.5,"iconPath":""}])",
         "invalid type: floating point `1.5`, expected i64 at line 1 column 33"},
        {R"([{"id":9223372036854775808,"iconPath":""}])",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 26"},
        {R"([[1]])", "invalid length 1, expected struct Item with 2 elements at line 1 column 4"},
        {R"([1])", "invalid type: integer `1`, expected struct Item at line 1 column 2"},
        {R"({"id":1})", "invalid type: map, expected a sequence at line 1 column 1"},
    });
    expect_refusals<std::vector<Spell>>({
        {R"([{"id":4,"iconPath":null}])", "invalid type: null, expected a string at line 1 column 24"},
        {R"([[4]])", "invalid length 1, expected struct Spell with 2 elements at line 1 column 4"},
        {R"(["x"])", "invalid type: string \"x\", expected struct Spell at line 1 column 4"},
    });
    // A missing key is known only once the object closes, so the position is that of the closing
    // brace: column 69 without description and column 71 without contentId.
    expect_refusals<std::vector<Champion>>({
        {R"([{"id":1,"name":"","alias":"","contentId":"","squarePortraitPath":""}])",
         "missing field `description` at line 1 column 69"},
        {R"([{"id":1,"name":"","description":"","alias":"","squarePortraitPath":""}])",
         "missing field `contentId` at line 1 column 71"},
        {R"([null])", "invalid type: null, expected struct Champion at line 1 column 5"},
    });
}

}  // namespace
}  // namespace kestrune::lcu::model
