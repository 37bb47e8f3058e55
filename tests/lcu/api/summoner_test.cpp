/*
 * Checks player look-ups by name, by puuid and for the current player, together with rank
 * look-ups. Name and puuid results share one store, keyed by the text the caller passed; the
 * current player and ranks are asked for anew on each call. SetUp gives the simulated client one
 * player for the name path and for one puuid, so tests mostly compare request counts, store sizes
 * and the exact path and query sent. Failures must leave the store as it was.
 */
#include "lcu/api/summoner.h"
#include "lcu/api/rank.h"

#include <gtest/gtest.h>

#include <string>

#include "lcu/api/client_fixture.h"

using namespace kestrune;
using namespace kestrune::lcu;
using kestrune::test::ClientTest;

namespace {

// The name travels in the query, so this path is the same for all names and one document set on it
// answers any of them.
constexpr std::string_view kByName = "lol-summoner/v1/summoners/";
constexpr std::string_view kPlayer = R"({"gameName":"Ahri Main","tagLine":"4242","summonerLevel":31,"profileIconId":7,)"
                                     R"("puuid":"0b7c54a4-9a3e-5c40-8d2b-6f1e2a3b4c5d","accountId":12})";

constexpr std::string_view kPuuid = "0b7c54a4-9a3e-5c40-8d2b-6f1e2a3b4c5d";

std::string by_puuid_path(std::string_view puuid) { return "/lol-summoner/v2/summoners/puuid/" + std::string(puuid); }

class SummonerTest : public ClientTest {
protected:
    // The base SetUp has to run first, because the documents are set on the client it provides.
    void SetUp() override {
        ClientTest::SetUp();
        // Any name finds this player unless a test sets another answer.
        client().set_document(kByName, kPlayer);
        client().set_document(by_puuid_path(kPuuid), kPlayer);
    }
    // Counts look-ups of all names together, failed attempts included.
    std::size_t name_requests() { return requests_to("/lol-summoner/v1/summoners/").size(); }
};

}  // namespace

TEST_F(SummonerTest, CurrentSummonerIsDecodedAndNeverCached) {
    client().set_document("lol-summoner/v1/current-summoner", test::project_fixture("lcu/summoner/current.json"));
    const auto first = api::fetch_current_summoner();
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(first->game_name, "雪落无声");
    EXPECT_EQ(first->tag_line, "61024");
    EXPECT_EQ(first->summoner_level, 287);
    EXPECT_EQ(first->profile_icon_id, 5367);
    EXPECT_EQ(first->puuid, "6c1d2f0e-8a7b-5c3d-9e4f-0a1b2c3d4e5f");

    ASSERT_TRUE(api::fetch_current_summoner().has_value());
    EXPECT_EQ(requests_to("/lol-summoner/v1/current-summoner").size(), 2u);
    // The answer contains a puuid, yet it is not put into the store under it.
    EXPECT_EQ(api::summoner_cache().size(), 0u);
}

// The second result must equal the first in full, and the count of 1 shows it came without a
// request.
TEST_F(SummonerTest, SameNameTwiceAsksTheClientOnce) {
    const auto first = api::fetch_summoner_by_name("Ahri Main#4242");
    ASSERT_TRUE(first.has_value()) << first.error();
    const auto second = api::fetch_summoner_by_name("Ahri Main#4242");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(first->summoner_level, 31);
    EXPECT_EQ(name_requests(), 1u);
}

// A look-up by name doesn't fill the puuid entry, although the puuid is known from the answer. The
// first puuid look-up therefore makes its own request, and the store then holds the player twice.
TEST_F(SummonerTest, NameAndPuuidOfOnePlayerAreTwoEntries) {
    const auto by_name = api::fetch_summoner_by_name("Ahri Main#4242");
    ASSERT_TRUE(by_name.has_value()) << by_name.error();
    const auto by_puuid = api::fetch_summoner_by_puuid(by_name->puuid);
    ASSERT_TRUE(by_puuid.has_value()) << by_puuid.error();
    EXPECT_EQ(*by_name, *by_puuid);
    EXPECT_EQ(name_requests(), 1u);
    EXPECT_EQ(requests_to(by_puuid_path(by_name->puuid)).size(), 1u);
    EXPECT_EQ(api::summoner_cache().size(), 2u);

    // Each is now served from its own entry.
    ASSERT_TRUE(api::fetch_summoner_by_puuid(by_name->puuid).has_value());
    ASSERT_TRUE(api::fetch_summoner_by_name("Ahri Main#4242").has_value());
    // Counts requests on all paths: four look-ups, two of them answered from the store.
    EXPECT_EQ(client().requests().size(), 2u);
}

// Names are neither trimmed nor folded to one case before they serve as keys, so these four
// spellings cost four requests.
TEST_F(SummonerTest, NamesThatDifferInCaseOrBlanksAreDifferentKeys) {
    for (const char* name : {"ahri#1", "Ahri#1", " Ahri#1", "Ahri#1 "})
        ASSERT_TRUE(api::fetch_summoner_by_name(name).has_value()) << name;
    EXPECT_EQ(name_requests(), 4u);
    EXPECT_EQ(api::summoner_cache().size(), 4u);
}

// Letters, digits and - . _ ~ stay as they are and the rest is encoded byte by byte: a blank
// becomes %20, not "+", and 测 becomes %E6%B5%8B. With & and = encoded as well, "a&endIndex=9+1"
// can't add a second parameter.
TEST_F(SummonerTest, NameIsSentPercentEncodedInUpperCaseHex) {
    struct Case {
        std::string name, query;
    };
    const std::vector<Case> cases = {
        {"abc#1", "name=abc%231"},
        {"Ahri Main#4242", "name=Ahri%20Main%234242"},
        {"测试#中文", "name=%E6%B5%8B%E8%AF%95%23%E4%B8%AD%E6%96%87"},
        {"a&endIndex=9+1", "name=a%26endIndex%3D9%2B1"},
        {"Az-09._~", "name=Az-09._~"},
    };
    for (const auto& c : cases) {
        // Leaves only this case's request in the log, so that sent[0] is the right one.
        client().clear_requests();
        ASSERT_TRUE(api::fetch_summoner_by_name(c.name).has_value()) << c.name;
        const auto sent = client().requests();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].path, "/lol-summoner/v1/summoners/") << c.name;
        EXPECT_EQ(sent[0].query, c.query) << c.name;
        // The key is the name as passed, not its encoded form.
        EXPECT_TRUE(api::summoner_cache().get(c.name).has_value()) << c.name;
    }
}

// "." and ".." are included because encoding only reserved characters would leave them as they
// are, and they have a meaning of their own in a path.
TEST_F(SummonerTest, PuuidIsSentAsOnePathSegment) {
    // The logged path is decoded by the server, so a puuid that stayed one segment shows
    // up whole; left unencoded, "?" would start a query and ".." would climb a level.
    struct Case {
        std::string puuid, path, query;
    };
    const std::vector<Case> cases = {
        {std::string(kPuuid), by_puuid_path(kPuuid), ""},
        {"x?name=y", by_puuid_path("x?name=y"), ""},
        {"a b#c", by_puuid_path("a b#c"), ""},
        {"..", by_puuid_path(".."), ""},
        {".", by_puuid_path("."), ""},
    };
    for (const auto& c : cases) {
        client().clear_requests();
        // Needed for each case, since SetUp covers only kPuuid; a request that arrived under
        // another path would not find this document.
        client().set_document(c.path, kPlayer);
        const auto found = api::fetch_summoner_by_puuid(c.puuid);
        ASSERT_TRUE(found.has_value()) << c.puuid << ": " << found.error();
        const auto sent = client().requests();
        ASSERT_EQ(sent.size(), 1u) << c.puuid;
        EXPECT_EQ(sent[0].path, c.path) << c.puuid;
        EXPECT_EQ(sent[0].query, c.query) << c.puuid;
        EXPECT_TRUE(api::summoner_cache().get(c.puuid).has_value()) << c.puuid;
    }
}

TEST_F(SummonerTest, FailedLookupIsNotCachedAndKeepsOtherEntries) {
    ASSERT_TRUE(api::fetch_summoner_by_name("kept#1").has_value());
    // Exactly the two attempts of the next look-up fail. After that the document from SetUp
    // answers again, which lets the same name succeed below.
    fail_with_status("lol-summoner/v1/summoners/", 404, 2);
    const auto failed = api::fetch_summoner_by_name("missing#1");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "请求失败或认证失效");
    EXPECT_FALSE(api::summoner_cache().get("missing#1").has_value());

    // The next lookup asks again; the earlier entry is still served without a request.
    ASSERT_TRUE(api::fetch_summoner_by_name("missing#1").has_value());
    ASSERT_TRUE(api::fetch_summoner_by_name("kept#1").has_value());
    EXPECT_EQ(name_requests(), 1u + 2u + 1u);
}

// Odd numbers insert names and even ones puuids, so the limit of 500 is shown to apply to both
// kinds together. After 501 inserts one entry is gone, and the two newest, name#499 and puuid-500,
// must remain.
TEST(SummonerCache, HoldsAtMost500NamesAndPuuids) {
    test::ScopedManualClock clock;
    auto& cache = api::summoner_cache();
    // The store is shared with the other tests, so entries left by them would spoil the count.
    cache.clear();
    for (int i = 0; i < 501; ++i) cache.insert((i % 2 ? "name#" : "puuid-") + std::to_string(i), {});
    EXPECT_EQ(cache.size(), 500u);
    EXPECT_TRUE(cache.get("name#499").has_value());
    EXPECT_TRUE(cache.get("puuid-500").has_value());
    // Entries never expire.
    clock->advance(std::chrono::hours(24 * 365));
    EXPECT_TRUE(cache.get("puuid-500").has_value());
    cache.clear();
}

// The two _cn texts are left empty by this fetch, so code that shows them has to fill them itself.
TEST_F(SummonerTest, RankIsDecodedWithEmptyDisplayNamesAndNeverCached) {
    const std::string puuid(kPuuid);
    client().set_document("lol-ranked/v1/ranked-stats/" + puuid,
                          test::captured_fixture("lcu/ranked-stats/unranked-season.json"));
    const auto rank = api::fetch_rank_by_puuid(puuid);
    ASSERT_TRUE(rank.has_value()) << rank.error();
    EXPECT_EQ(rank->queue_map.ranked_solo_5x5.queue_type, "RANKED_SOLO_5x5");
    EXPECT_EQ(rank->queue_map.ranked_flex_sr.queue_type, "RANKED_FLEX_SR");
    EXPECT_EQ(rank->queue_map.ranked_solo_5x5.queue_type_cn, "");
    EXPECT_EQ(rank->queue_map.ranked_solo_5x5.tier_cn, "");

    ASSERT_TRUE(api::fetch_rank_by_puuid(puuid).has_value());
    // Two requests for two calls: ranks are not reused.
    EXPECT_EQ(requests_to("/lol-ranked/v1/ranked-stats/" + puuid).size(), 2u);
}

// The "?" must arrive inside the path with an empty query; sent raw, it would cut the puuid to "p"
// and turn the rest into a query.
TEST_F(SummonerTest, RankPuuidIsSentAsOnePathSegment) {
    client().set_document("lol-ranked/v1/ranked-stats/p?q=1",
                          test::captured_fixture("lcu/ranked-stats/unranked-season.json"));
    ASSERT_TRUE(api::fetch_rank_by_puuid("p?q=1").has_value());
    const auto sent = client().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/lol-ranked/v1/ranked-stats/p?q=1");
    EXPECT_EQ(sent[0].query, "");
}

// The solo entry is complete, so the missing flex entry is the only reason to fail. Both queues
// are required, and the single request shows that a decoding error causes no second attempt.
TEST_F(SummonerTest, RankWithoutFlexQueueFailsToDecode) {
    client().set_document("lol-ranked/v1/ranked-stats/p1",
                          R"({"queueMap":{"RANKED_SOLO_5x5":)"
                          R"({"queueType":"RANKED_SOLO_5x5","division":"NA",)"
                          R"("tier":"","highestDivision":"NA","highestTier":"",)"
                          R"("isProvisional":false,"leaguePoints":0,"losses":0,"wins":0}}})");
    const auto rank = api::fetch_rank_by_puuid("p1");
    ASSERT_FALSE(rank.has_value());
    EXPECT_TRUE(rank.error().starts_with("反序列化失败: missing field `RANKED_FLEX_SR`")) << rank.error();
    EXPECT_EQ(requests_to("/lol-ranked/v1/ranked-stats/p1").size(), 1u);
}
