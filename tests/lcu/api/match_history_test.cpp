/*
 * Checks how reads of a player's game list are cut out of a stored window. A read ending at index
 * 49 or lower fetches games 0 to 49 in one request, stores them under the raw puuid for a minute
 * and returns the slice asked for, while a read ending later goes to the client with its own range
 * and leaves the store alone. The tests put canned documents into the simulated client, call the
 * fetch, then compare the returned ids and the client's request log. Time moves only through the
 * fixture's clock, and the store is one shared object reached through match_history_cache().
 */
#include "lcu/api/match_history.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/log.h"
#include "lcu/api/client_fixture.h"

using namespace kestrune;
using namespace kestrune::lcu;
using namespace std::chrono_literals;
using kestrune::test::ClientTest;

namespace {

constexpr std::string_view kPuuid = "7a1c2b3d-4e5f-5a6b-8c7d-9e0f1a2b3c4d";

// Has no leading slash, which is the form used for setting documents; the request log is searched
// with "/" put in front.
std::string matches_path(std::string_view puuid) {
    return "lol-match-history/v1/products/lol/" + std::string(puuid) + "/matches";
}

// A window of `n` games with ids 1000, 1001, ...; begIndex and endIndex only when given.
std::string window_json(int n, std::optional<int> beg = {}, std::optional<int> end = {}, int first_id = 1000) {
    // Made an array explicitly, since a default json value is null and n = 0 would then dump null
    // instead of an empty list.
    nlohmann::json games = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        games.push_back({{"gameId", first_id + i},
                         {"gameCreationDate", "2026-05-01T10:00:00.000+0000"},
                         {"gameDuration", 1500},
                         {"gameMode", "CLASSIC"},
                         {"gameType", "MATCHED_GAME"},
                         {"mapId", 11},
                         {"queueId", 420},
                         {"platformId", "HN10"},
                         {"participantIdentities", nlohmann::json::array()},
                         {"participants", nlohmann::json::array()}});
    nlohmann::json doc = {{"platformId", "HN10"}, {"games", {{"games", games}}}};
    // Without these keys the decoded indexes come out as 0, so a test that checks indexes has to
    // pass both.
    if (beg) doc["begIndex"] = *beg;
    if (end) doc["endIndex"] = *end;
    return doc.dump();
}

std::vector<std::int64_t> ids(const model::MatchHistory& h) {
    std::vector<std::int64_t> out;
    for (const auto& g : h.games.games) out.push_back(g.game_id);
    return out;
}

std::vector<std::int64_t> id_range(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> out;
    for (auto i = from; i <= to; ++i) out.push_back(i);
    return out;
}

// The log lines written meanwhile.
class LogCapture {
public:
    // Lines and mutex are static because the sink is a plain function with no object behind it.
    // Two captures must therefore not overlap: the second would empty the first one's lines, and
    // whichever ends first would remove the sink for both.
    LogCapture() {
        // Done without the mutex, so it has to come before the sink is installed and other threads
        // can start appending.
        lines().clear();
        log::set_sink_for_testing(&LogCapture::sink);
    }
    ~LogCapture() { log::set_sink_for_testing(nullptr); }
    // Returns a copy made under the lock, so the caller can walk it while logging goes on. Nothing
    // is removed by taking.
    static std::vector<std::string> taken() {
        std::lock_guard lock(mutex());
        return lines();
    }

private:
    static void sink(std::string_view line) {
        std::lock_guard lock(mutex());
        lines().emplace_back(line);
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
};

// The "] " closes the prefix of a log line, whose content is left out of the comparison. Requiring
// it makes the message match from its start, not merely as the tail of a longer one.
bool ends_with_line(const std::string& line, std::string_view message) {
    return line.ends_with("] " + std::string(message) + "\n");
}

class MatchHistoryTest : public ClientTest {
protected:
    // The answer is tied to the exact query 0 to 49, so a test reading past index 49 must set a
    // document for that range itself. Calling this again replaces the earlier answer.
    void serve_window(std::string_view body, std::string_view puuid = kPuuid) {
        client().set_document(matches_path(puuid) + "?begIndex=0&endIndex=49", body);
    }
    // Matches on the path without the query, so window fetches and long reads of one player are
    // counted together.
    std::vector<test::FakeRequest> window_requests(std::string_view puuid = kPuuid) {
        return requests_to("/" + matches_path(puuid));
    }
};

}  // namespace

// Both indexes are inclusive: 0 to 19 gives 20 games and 0 to 1 gives two. The first read triggers
// the 0 to 49 request, and the three after it are answered from the store, which is why the count
// is still 1 at the end.
TEST_F(MatchHistoryTest, ShortReadsAreCutFromOneWindowRequest) {
    serve_window(test::captured_fixture("lcu/match-history/window-0-49.json"));
    const auto first = api::fetch_match_history(kPuuid, 0, 19);
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_EQ(first->games.games.size(), 20u);
    EXPECT_EQ(first->games.games[0].game_id, 8786879262);
    EXPECT_EQ(first->platform_id, "HN10");
    auto sent = window_requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "begIndex=0&endIndex=49");

    const auto second = api::fetch_match_history(kPuuid, 20, 39);
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(second->games.games.size(), 20u);
    const auto pair = api::fetch_match_history(kPuuid, 0, 1);
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->games.games.size(), 2u);
    const auto whole = api::fetch_match_history(kPuuid, 0, 49);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->games.games.size(), 50u);
    // The second read began at index 20, so its first game must be the one at position 20 of the
    // whole window.
    EXPECT_EQ(whole->games.games[20], second->games.games[0]);
    EXPECT_EQ(window_requests().size(), 1u);
}

// An end past the last game is clamped, a start past it is an error. With 8 games, 5 to 10 gives
// indexes 5, 6 and 7, which are ids 1005 to 1007.
TEST_F(MatchHistoryTest, ShortWindowIsCutToWhatItHolds) {
    serve_window(window_json(8));
    struct Case {
        int beg, end;
        std::vector<std::int64_t> games;
    };
    const std::vector<Case> cases = {
        {5, 10, {1005, 1006, 1007}},
        {7, 9, {1007}},
        {0, 49, id_range(1000, 1007)},
        {0, 1, {1000, 1001}},
    };
    for (const auto& c : cases) {
        const auto part = api::fetch_match_history(kPuuid, c.beg, c.end);
        ASSERT_TRUE(part.has_value()) << c.beg << "," << c.end << ": " << part.error();
        EXPECT_EQ(ids(*part), c.games) << c.beg << "," << c.end;
    }
    // Index 8 is the first one outside a window of 8 games. The refusal also comes from the stored
    // window, so the request count stays at 1.
    const auto beyond = api::fetch_match_history(kPuuid, 8, 10);
    ASSERT_FALSE(beyond.has_value());
    EXPECT_EQ(beyond.error(), "开始索引 8 超出范围，总游戏数 8");
    EXPECT_EQ(window_requests().size(), 1u);
}

// The fetch itself succeeds here; the read is refused because start 0 is already equal to the game
// count 0.
TEST_F(MatchHistoryTest, EmptyWindowRefusesEveryRead) {
    serve_window(window_json(0));
    const auto part = api::fetch_match_history(kPuuid, 0, 19);
    ASSERT_FALSE(part.has_value());
    EXPECT_EQ(part.error(), "开始索引 0 超出范围，总游戏数 0");
}

// Cutting changes the list of games only. Reading 10 to 19 still reports 0 and 29, so a caller
// can't take the position of the slice from beg_index and end_index.
TEST_F(MatchHistoryTest, IndexesOfTheResultAreThoseOfTheWindow) {
    serve_window(window_json(30, 0, 29));
    const auto part = api::fetch_match_history(kPuuid, 10, 19);
    ASSERT_TRUE(part.has_value()) << part.error();
    EXPECT_EQ(part->beg_index, 0);
    EXPECT_EQ(part->end_index, 29);
    EXPECT_EQ(part->platform_id, "HN10");
    EXPECT_EQ(ids(*part), id_range(1010, 1019));
}

// Missing index keys are no decoding error but become 0, so end_index can be 0 although games are
// present.
TEST_F(MatchHistoryTest, WindowWithoutIndexesGivesZeros) {
    serve_window(test::captured_fixture("lcu/match-history/window-0-49.json"));
    const auto part = api::fetch_match_history(kPuuid, 10, 19);
    ASSERT_TRUE(part.has_value()) << part.error();
    EXPECT_EQ(part->beg_index, 0);
    EXPECT_EQ(part->end_index, 0);
}

// Each document has its own first id, 1000, 5000 or 7000, so the ids of a result tell which answer
// it came from.
TEST_F(MatchHistoryTest, ReadsBeyondIndex49GoStraightToTheClient) {
    serve_window(window_json(50, 0, 49));
    // Fills the store first, so that the long reads below would have a window to use or overwrite
    // by mistake.
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 0, 9).has_value());
    client().set_document(matches_path(kPuuid) + "?begIndex=0&endIndex=50", window_json(51, 0, 50, 5000));
    client().set_document(matches_path(kPuuid) + "?begIndex=49&endIndex=50", window_json(2, 49, 50, 7000));
    client().clear_requests();

    const auto long_read = api::fetch_match_history(kPuuid, 0, 50);
    ASSERT_TRUE(long_read.has_value()) << long_read.error();
    EXPECT_EQ(ids(*long_read), id_range(5000, 5050));  // unchanged, not cut
    EXPECT_EQ(long_read->end_index, 50);
    // The end index decides: index 49 lies inside the stored window, yet the read goes to the
    // client because it ends at 50.
    const auto tail = api::fetch_match_history(kPuuid, 49, 50);
    ASSERT_TRUE(tail.has_value()) << tail.error();
    EXPECT_EQ(ids(*tail), (std::vector<std::int64_t>{7000, 7001}));

    const auto sent = window_requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].query, "begIndex=0&endIndex=50");
    EXPECT_EQ(sent[1].query, "begIndex=49&endIndex=50");

    // The stored window is neither replaced nor used.
    const auto stored = api::match_history_cache().get(std::string(kPuuid));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->games.games.front().game_id, 1000);
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 0, 9).has_value());
    EXPECT_EQ(window_requests().size(), 2u);
}

// Even a long read starting at 0, whose answer covers the whole window range, puts nothing in the
// store.
TEST_F(MatchHistoryTest, LongReadsAreNotStored) {
    client().set_document(matches_path(kPuuid) + "?begIndex=0&endIndex=60", window_json(61));
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 0, 60).has_value());
    EXPECT_FALSE(api::match_history_cache().get(std::string(kPuuid)).has_value());
}

// The sign is checked before the order, so -3 to -7 reports the negative index. Equal indexes are
// refused too, and 60 to 50 shows that the order check also covers ranges past the window.
TEST_F(MatchHistoryTest, BadIndexesFailBeforeAnyRequestButAfterTheLogLine) {
    struct Case {
        int beg, end;
        const char* error;
    };
    const std::vector<Case> cases = {
        {-1, 5, "索引不能为负数"},          {0, -1, "索引不能为负数"},          {-3, -7, "索引不能为负数"},
        {3, 3, "开始索引必须小于结束索引"}, {5, 2, "开始索引必须小于结束索引"}, {60, 50, "开始索引必须小于结束索引"},
    };
    for (const auto& c : cases) {
        // A new capture for each case starts with no lines, which lets the check below expect
        // exactly one.
        LogCapture logs;
        const auto part = api::fetch_match_history(kPuuid, c.beg, c.end);
        ASSERT_FALSE(part.has_value());
        EXPECT_EQ(part.error(), c.error) << c.beg << "," << c.end;
        const auto lines = LogCapture::taken();
        ASSERT_EQ(lines.size(), 1u) << c.beg << "," << c.end;
        EXPECT_TRUE(ends_with_line(lines[0], fmt::format("Fetching match history for PUUID: {}, Begin Index: {}, "
                                                         "End Index: {}",
                                                         kPuuid, c.beg, c.end)))
            << lines[0];
    }
    EXPECT_TRUE(client().requests().empty());
}

// The fetch logs its arguments as well, so the path is searched for among the lines instead of
// expected at a fixed place.
TEST_F(MatchHistoryTest, WindowFetchLogsItsPath) {
    serve_window(window_json(3));
    LogCapture logs;
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 0, 2).has_value());
    const auto lines = LogCapture::taken();
    const auto expected = "build url " + matches_path(kPuuid) + "?begIndex=0&endIndex=49";
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return ends_with_line(l, expected); }));
}

TEST_F(MatchHistoryTest, WindowLivesSixtySeconds) {
    serve_window(window_json(10));
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 0, 4).has_value());
    // Other ids under the same query: a first id of 1000 then means the stored window, 2000 a new
    // request.
    serve_window(window_json(10, {}, {}, 2000));

    clock_->advance(60s - 1ms);
    const auto cached = api::fetch_match_history(kPuuid, 0, 4);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->games.games[0].game_id, 1000);
    EXPECT_EQ(window_requests().size(), 1u);

    // 60 s - 1 ms + 2 ms is 60.001 s after the store, just past the lifetime.
    clock_->advance(2ms);
    const auto renewed = api::fetch_match_history(kPuuid, 0, 4);
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(renewed->games.games[0].game_id, 2000);
    EXPECT_EQ(window_requests().size(), 2u);

    // The new window's time starts at its own store; reading does not extend it.
    clock_->advance(59s);
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 5, 9).has_value());
    EXPECT_EQ(window_requests().size(), 2u);
    // Now 61 s after the store but only 2 s after the last read; had that read renewed the window,
    // no third request would be seen.
    clock_->advance(2s);
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 5, 9).has_value());
    EXPECT_EQ(window_requests().size(), 3u);
}

// A request answered with an error status is tried twice, so the rule fails two attempts and is
// then used up. The count of 3 is those two plus the later successful fetch.
TEST_F(MatchHistoryTest, FailedWindowFetchStoresNothingAndKeepsOtherPlayers) {
    constexpr std::string_view kOther = "other-player";
    serve_window(window_json(5), kOther);
    ASSERT_TRUE(api::fetch_match_history(kOther, 0, 4).has_value());

    fail_with_status(matches_path(kPuuid), 500, 2);
    const auto failed = api::fetch_match_history(kPuuid, 0, 19);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "请求失败或认证失效");
    EXPECT_FALSE(api::match_history_cache().get(std::string(kPuuid)).has_value());

    serve_window(window_json(5));
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 0, 19).has_value());
    EXPECT_EQ(window_requests().size(), 3u);
    // Still answered from the window stored before the failure, so the other player's count stays
    // at 1.
    ASSERT_TRUE(api::fetch_match_history(kOther, 1, 2).has_value());
    EXPECT_EQ(window_requests(kOther).size(), 1u);
}

// One request for the window and two failed attempts of the long read make 3. The last read adds
// none, which shows the window survived.
TEST_F(MatchHistoryTest, FailedLongReadKeepsTheStoredWindow) {
    serve_window(window_json(5));
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 0, 4).has_value());
    fail_with_status(matches_path(kPuuid), 404, 2);
    const auto failed = api::fetch_match_history(kPuuid, 0, 99);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "请求失败或认证失效");
    ASSERT_TRUE(api::fetch_match_history(kPuuid, 0, 4).has_value());
    EXPECT_EQ(window_requests().size(), 3u);
}

// A body that arrives but can't be decoded isn't asked for again, unlike an error status: one
// request, no second attempt. Here gameId is a string where a number is needed.
TEST_F(MatchHistoryTest, UndecodableWindowIsOneRequestAndNotStored) {
    serve_window(R"({"platformId":"HN10","games":{"games":[{"gameId":"1"}]}})");
    const auto failed = api::fetch_match_history(kPuuid, 0, 4);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().starts_with("反序列化失败: invalid type: string \"1\", expected i64")) << failed.error();
    EXPECT_EQ(window_requests().size(), 1u);
    EXPECT_EQ(api::match_history_cache().size(), 0u);
}

// Sent raw, the "/" would split the segment and the "?" would put begIndex=40 into the query. The
// store is keyed by the puuid as passed, not by its encoded form.
TEST_F(MatchHistoryTest, PuuidIsSentAsOnePathSegment) {
    const std::string puuid = "p/x?begIndex=40";
    serve_window(window_json(3), puuid);
    const auto part = api::fetch_match_history(puuid, 0, 2);
    ASSERT_TRUE(part.has_value()) << part.error();
    const auto sent = window_requests(puuid);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "begIndex=0&endIndex=49");
    EXPECT_TRUE(api::match_history_cache().get(puuid).has_value());
}

// A clock that jumps a minute on every reading, so that anything stored has expired by
// the next look at it.
class LeapingClock final : public Clock {
public:
    // Steps 61 s, one more than a window lives. The time is mutable because now() is const in the
    // interface yet has to move it.
    time_point now() const override {
        std::lock_guard lock(mutex_);
        now_ += std::chrono::seconds(61);
        return now_;
    }
    // Returns at once without waiting; the result is false only if a stop was requested.
    bool sleep_until(time_point, std::stop_token stop) override { return !stop.stop_requested(); }

private:
    mutable std::mutex mutex_;
    mutable time_point now_{};
};

// The window has expired by the time the store is looked at again, so a fetch that stored it and
// read it back would find nothing. The slice must come from the window just received.
TEST_F(MatchHistoryTest, ReadIsCutFromTheWindowItFetchedEvenWhenTheStoreLostIt) {
    serve_window(window_json(10));
    LeapingClock leaping;
    set_clock_for_testing(&leaping);
    const auto part = api::fetch_match_history(kPuuid, 2, 4);
    // Put back before the first assertion, since a failing ASSERT leaves the test early and the
    // local clock would be destroyed while still installed.
    set_clock_for_testing(&*clock_);
    ASSERT_TRUE(part.has_value()) << part.error();
    EXPECT_EQ(ids(*part), (std::vector<std::int64_t>{1002, 1003, 1004}));
}

// 51 inserts into room for 50 must push out exactly one. Which one goes isn't checked, only that
// the newest, puuid-50, stays.
TEST(MatchHistoryCache, HoldsAtMost50Windows) {
    test::ScopedManualClock clock;
    auto& cache = api::match_history_cache();
    // The store outlives a single test, so it is emptied before counting and again at the end.
    cache.clear();
    for (int i = 0; i < 51; ++i) cache.insert("puuid-" + std::to_string(i), {});
    int held = 0;
    for (int i = 0; i < 51; ++i) held += cache.get("puuid-" + std::to_string(i)).has_value();
    EXPECT_EQ(held, 50);
    EXPECT_TRUE(cache.get("puuid-50").has_value());
    cache.clear();
}
