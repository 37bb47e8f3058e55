// The JSON forms of the live-game records: key order, the snake-case "is_team_one",
// unsigned positions, the empty forms, and the premade map.

#include "analysis/session/session_records.h"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "core/record/codec.h"

namespace kestrune::analysis {
namespace {

using record::encode_record;
using Json = nlohmann::ordered_json;

// Written out in full because the tests compare text: the order of the keys is part of what is
// checked.
constexpr const char* kEmptySummoner = R"({"gameName":"","tagLine":"","summonerLevel":0,"profileIconId":0,"puuid":""})";
constexpr const char* kEmptyHistory = R"({"platformId":"","begIndex":0,"endIndex":0,"games":{"games":[]}})";

// ordered_json keeps the keys in the order of the parsed text, so the joined list shows the order
// in which they were written. The default nlohmann::json would sort them and hide a change.
std::string keys_of(const Json& object) {
    std::string out;
    for (const auto& [key, value] : object.items()) out += (out.empty() ? "" : ",") + key;
    return out;
}

// This is also the payload a run sends when there is no game to analyse, so every field must be
// present with its empty value; the teams are empty arrays, not null.
TEST(SessionRecords, TheEmptyAnalysisWritesEmptyTextsZeroAndEmptyTeams) {
    EXPECT_EQ(encode_record(SessionData{}),
              R"({"phase":"","type":"","typeCn":"","queueId":0,"teamOne":[],"teamTwo":[]})");
}

// A record with nothing read yet must still carry every key. The empty forms differ: a missing map
// of co-players is null, the list of tags is an empty array, and the marker is an object with two
// empty texts.
TEST(SessionRecords, AnEmptyPlayerWritesTheEmptyFormsOfEveryEmbeddedRecord) {
    SessionSummoner record;
    record.champion_key = champion_key(0);
    const Json json = Json::parse(encode_record(record));
    EXPECT_EQ(keys_of(json),
              "championId,championKey,summoner,matchHistory,userTag,rank,meetGames,preGroupMarkers,"
              "isLoading");
    EXPECT_EQ(json["championKey"], "champion_0");
    EXPECT_EQ(json["summoner"].dump(), kEmptySummoner);
    EXPECT_EQ(json["matchHistory"].dump(), kEmptyHistory);
    EXPECT_EQ(json["preGroupMarkers"].dump(), R"({"name":"","type":""})") << "never null";
    EXPECT_TRUE(json["userTag"]["recentData"]["oneGamePlayersMap"].is_null());
    EXPECT_EQ(json["userTag"]["tag"], Json::array());
    for (const char* queue : {"RANKED_SOLO_5x5", "RANKED_FLEX_SR"}) {
        const Json& q = json["rank"]["queueMap"][queue];
        EXPECT_EQ(q["tier"], "");
        EXPECT_EQ(q["leaguePoints"], 0);
        EXPECT_EQ(q["isProvisional"], false);
    }
}

// Encodes the tag once by itself and once inside a player and expects the same JSON, so the
// embedding must not fall back to another form. The map with one player holding one game becomes
// an object keyed by puuid, whose value is an array of length 1.
TEST(SessionRecords, ThePlayerTagIsWrittenInItsOwnForm) {
    SessionSummoner record;
    record.user_tag.recent_data.kda = 2.5;
    record.user_tag.recent_data.one_game_players_map =
        user_tag::OneGamePlayersMap{{"p-1", {user_tag::OneGamePlayer{}}}};
    const Json tag = Json::parse(encode_record(record.user_tag));
    EXPECT_EQ(Json::parse(encode_record(record))["userTag"], tag);
    EXPECT_EQ(tag["recentData"]["oneGamePlayersMap"]["p-1"].size(), 1u);
}

// The largest 64-bit unsigned value would turn into -1 if it passed through a signed integer. The
// raw text is compared at both ends, so neither the digits nor the last key depend on how the
// parser stores numbers.
TEST(SessionRecords, APlayerUpdateEndsWithSnakeCaseIsTeamOneAndWritesUnsignedPositions) {
    PlayerUpdateEvent update{std::numeric_limits<std::uint64_t>::max(), 5, {}, true};
    const std::string text = encode_record(update);
    EXPECT_EQ(keys_of(Json::parse(text)), "index,total,player,is_team_one");
    EXPECT_TRUE(text.starts_with(R"({"index":18446744073709551615,"total":5,"player":{)")) << text;
    EXPECT_TRUE(text.ends_with(R"(,"is_team_one":true})")) << text;
}

// The quote inside the first puuid must be escaped, since puuids become object keys here. A map
// without entries is written as {}, unlike the missing map of co-players, which is null.
TEST(SessionRecords, ThePremadeMapIsAnObjectFromPuuidToMarker) {
    EXPECT_EQ(encode_record(PreGroupMap{{"p-\"1", {"队伍1", "success"}}, {"p-2", {"队伍2", "warning"}}}),
              R"({"p-\"1":{"name":"队伍1","type":"success"},"p-2":{"name":"队伍2","type":"warning"}})");
    EXPECT_EQ(encode_record(PreGroupMap{}), "{}");
}

}  // namespace
}  // namespace kestrune::analysis
