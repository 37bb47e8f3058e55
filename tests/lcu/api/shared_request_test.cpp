// Look-ups of one client document that overlap share one request and its result: the
// first caller's request is held by the simulated client until the second caller has
// asked, and the client's log shows how many requests reached it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "lcu/api/client_fixture.h"
#include "lcu/api/game_detail.h"
#include "lcu/api/match_history.h"
#include "lcu/api/rank.h"
#include "lcu/api/summoner.h"

using namespace kestrune;
using namespace kestrune::lcu;
using kestrune::test::ClientTest;

namespace {

constexpr std::string_view kPuuid = "0b7c54a4-9a3e-5c40-8d2b-6f1e2a3b4c5d";
constexpr std::string_view kPlayer = R"({"gameName":"Ahri Main","tagLine":"4242","summonerLevel":31,"profileIconId":7,)"
                                     R"("puuid":"0b7c54a4-9a3e-5c40-8d2b-6f1e2a3b4c5d","accountId":12})";
constexpr int kHoldMs = 1500;

std::string detail_json(std::int64_t id) {
    return nlohmann::json{{"endOfGameResult", "GameComplete-" + std::to_string(id)},
                          {"participantIdentities", nlohmann::json::array()},
                          {"participants", nlohmann::json::array()},
                          {"gameId", id}}
        .dump();
}

class SharedRequestTest : public ClientTest {
protected:
    // Runs `lookup` twice, the second call starting once the client holds the first one's
    // request (a delay rule on its first attempt); both results as "ok" or the error text.
    std::pair<std::string, std::string> overlap(const std::string& path, const std::function<std::string()>& lookup) {
        delay(path, kHoldMs, 1);
        auto first = std::async(std::launch::async, lookup);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (requests_to("/" + path).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto second = std::async(std::launch::async, lookup);
        return {first.get(), second.get()};
    }

    template <class R>
    static std::string outcome(const Result<R>& r) {
        return r ? "ok" : r.error();
    }
};

}  // namespace

TEST_F(SharedRequestTest, TwoLookupsOfOneGameDetailMakeOneClientRequest) {
    const std::string path = "lol-match-history/v1/games/7";
    client().set_document(path, detail_json(7));
    const auto [a, b] = overlap(path, [&] {
        const auto found = api::fetch_game_detail(7);
        return found ? found->end_of_game_result : found.error();
    });
    EXPECT_EQ(a, "GameComplete-7");
    EXPECT_EQ(b, "GameComplete-7");
    EXPECT_EQ(requests_to("/" + path).size(), 1u);
}

TEST_F(SharedRequestTest, AFailureIsSharedButNotKept) {
    const std::string path = "lol-match-history/v1/games/8";
    // No such game yet: both attempts of the request are answered 404.
    const auto [a, b] = overlap(path, [] { return outcome(api::fetch_game_detail(8)); });
    EXPECT_EQ(a, "请求失败或认证失效");
    EXPECT_EQ(b, "请求失败或认证失效");
    EXPECT_EQ(requests_to("/" + path).size(), 2u) << "the two attempts of one request";

    // The next look-up asks again and finds the game.
    client().set_document(path, detail_json(8));
    EXPECT_EQ(outcome(api::fetch_game_detail(8)), "ok");
    EXPECT_EQ(requests_to("/" + path).size(), 3u);
}

TEST_F(SharedRequestTest, SummonerWindowAndRankAreEachAskedForOnce) {
    const std::string puuid(kPuuid);
    struct Case {
        std::string path;
        std::string body;
        std::function<std::string()> lookup;
    };
    const std::vector<Case> cases = {
        {"lol-summoner/v2/summoners/puuid/" + puuid, std::string(kPlayer),
         [&] { return outcome(api::fetch_summoner_by_puuid(puuid)); }},
        {"lol-match-history/v1/products/lol/" + puuid + "/matches", R"({"platformId":"HN1","games":{"games":[]}})",
         [&] {
             // Two different reads cut from the one window.
             static int n = 0;
             return outcome(api::fetch_match_history(puuid, 0, ++n % 2 == 0 ? 3 : 19));
         }},
        {"lol-ranked/v1/ranked-stats/" + puuid, R"({"queueMap":{},"queues":[]})",
         [&] { return outcome(api::fetch_rank_by_puuid(puuid)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        client().set_document(c.path, c.body);
        const auto [a, b] = overlap(c.path, c.lookup);
        EXPECT_EQ(a, b);
        EXPECT_EQ(requests_to("/" + c.path).size(), 1u);
    }
}
