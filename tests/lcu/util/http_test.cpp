/*
 * Runs the GET, POST, PATCH and image helpers against a FakeClient over HTTPS on the loopback
 * address. A call finds the client's token and port through the process view, takes the root
 * certificate from the file named by KESTRUNE_LCU_CA_FILE, sends the request and decodes the
 * answer. A failed attempt leads to a credential refresh and one more try, whereas a failure after
 * a success status ends the call. Credentials and HTTP client are cached for the process, so a
 * test that changes the process view or the root file resets the matching cache before it expects
 * the change to show.
 */
#include "lcu/util/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/runtime.h"
#include "lcu/util/auth.h"
#include "lcu/util/lcu_client.h"
#include "lcu/util/token.h"
#include "platform/proc_scan.h"
#include "support/fake_client.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/proc_tree.h"

namespace kestrune::lcu::util {
namespace {

using namespace std::chrono_literals;
using test::FakeClient;
using test::FakeClientOptions;
using test::FakeRule;
using test::LogCapture;

constexpr const char* kSummonerPath = "lol-summoner/v1/current-summoner";
constexpr const char* kSummoner = R"({"gameName":"Konata","tagLine":"31459","puuid":"e51ec234"})";

// With exceptions turned off, the parser reports bad input as a discarded value, which becomes an
// ordinary error here.
Result<nlohmann::json> decode_json(std::string_view body) {
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) return fail("expected a JSON value");
    return j;
}

// Stands in for a record decoder: the document must carry a "puuid".
Result<std::string> decode_puuid(std::string_view body) {
    auto j = decode_json(body);
    // The order matters: j may be dereferenced only once it is known to hold a value. Invalid
    // JSON, a non-object and an absent key all end in the same text.
    if (!j || !j->is_object() || !j->contains("puuid")) return fail("missing field `puuid`");
    return (*j)["puuid"].get<std::string>();
}

// Reduces results of different value types to one type, so that a case table can hold calls to
// different helpers. No value means the call succeeded.
template <class T>
std::optional<std::string> error_of(const Result<T>& r) {
    if (r) return std::nullopt;
    return r.error();
}

// Starts a fake client for each test and points the process scan and the trusted root at it. A
// test may call start_client again for other options; that replaces the client, so references to
// the earlier one no longer hold.
class Helpers : public ::testing::Test {
protected:
    void SetUp() override { start_client(); }

    void TearDown() override {
        reset_auth_for_testing();
        reset_lcu_client_for_testing();
        set_proc_root_for_testing({});
        ::unsetenv("KESTRUNE_LCU_CA_FILE");
    }

    // Starts a client that this test's scans (and only they) can see, and trusts its root.
    FakeClient& start_client(FakeClientOptions options = {}) {
        client = std::make_unique<FakeClient>(options);
        view = std::make_unique<test::ProcTree>();
        // The view lists this client's pid alone, which keeps clients of tests running at the same
        // time out of the scan.
        test::make_proc_view(view->root(), {client->pid()});
        set_proc_root_for_testing(view->root());
        ::setenv("KESTRUNE_LCU_CA_FILE", client->ca_file().c_str(), 1);
        // Drops the pair and the HTTP client cached from an earlier start, so the next request
        // scans the new view and loads the new root file.
        reset_auth_for_testing();
        reset_lcu_client_for_testing();
        return *client;
    }

    std::unique_ptr<FakeClient> client;
    std::unique_ptr<test::ProcTree> view;
};

TEST_F(Helpers, AGetIsAuthenticatedAndDecodedAndItsLoggedUrlCarriesNoSecret) {
    client->set_document(kSummonerPath, kSummoner);
    LogCapture log;
    // The path is passed with a leading slash and registered without one; the recorded request
    // must show exactly one.
    const auto summoner = lcu_get("/" + std::string(kSummonerPath), decode_json);
    ASSERT_TRUE(summoner.has_value()) << summoner.error();
    EXPECT_EQ((*summoner)["gameName"], "Konata");

    const auto requests = client->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/lol-summoner/v1/current-summoner");
    EXPECT_TRUE(requests[0].authorized);
    EXPECT_EQ(log.count(fmt::format("LCU GET URL: https://127.0.0.1:{}/{}", client->port(), kSummonerPath)), 1u);
    // Searches all captured lines, not just the URL line, for the token. The port may appear,
    // since it is part of the URL.
    for (const auto& line : log.all()) EXPECT_EQ(line.find(client->token()), std::string::npos) << line;
}

TEST_F(Helpers, AQueryReachesTheClientUnchanged) {
    const std::string path = "lol-match-history/v1/products/lol/e51ec234/matches?begIndex=0&endIndex=49";
    client->set_document(path, R"({"platformId":"HN10"})");
    ASSERT_TRUE(lcu_get(path, decode_json).has_value());
    // The document is registered under path and query together, while the recorded request holds
    // the query on its own.
    EXPECT_EQ(client->requests().at(0).query, "begIndex=0&endIndex=49");
}

TEST_F(Helpers, SequentialRequestsShareOneConnection) {
    client->set_document(kSummonerPath, kSummoner);
    client->set_document("lol-game-data/assets/v1/profile-icons/1.jpg", "JPEG", "image/jpeg");
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(lcu_get(kSummonerPath, decode_json).has_value());
    ASSERT_TRUE(lcu_post("lol-matchmaking/v1/ready-check/accept", "null").has_value());
    ASSERT_TRUE(lcu_patch("lol-champ-select/v1/session/actions/5", R"({"championId":157})").has_value());
    ASSERT_TRUE(fetch_lcu_image_binary("/lol-game-data/assets/v1/profile-icons/1.jpg").has_value());
    // Ten GETs, one POST, one PATCH and one image make 13. A single connection for all of them
    // shows that the helpers use the same HTTP client and keep its connection open between calls.
    EXPECT_EQ(client->requests().size(), 13u);
    EXPECT_EQ(client->connection_count(), 1u);
}

TEST_F(Helpers, AFailedFirstAttemptIsRefreshedAndTriedOnceMore) {
    struct Case {
        const char* name;
        FakeRule rule;
    };
    // The 1 limits each rule to one request, so the second attempt receives the stored document. A
    // 204 counts as a failure here because a GET needs a body to decode.
    const std::vector<Case> cases = {
        {"dropped connection", FakeRule::drop(1)},
        {"401", FakeRule::answer(401, 1)},
        {"500", FakeRule::answer(500, 1)},
        {"204 on a GET", FakeRule::answer(204, 1)},
    };
    client->set_document(kSummonerPath, kSummoner);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->reset();
        client->set_document(kSummonerPath, kSummoner);
        client->add_rule(c.rule);
        LogCapture log;
        const auto got = lcu_get(kSummonerPath, decode_puuid);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(*got, "e51ec234");
        EXPECT_EQ(client->requests().size(), 2u);
        // Each attempt writes its own URL line, so the log shows the retry as well.
        EXPECT_EQ(log.count("LCU GET URL: "), 2u);
    }
}

TEST_F(Helpers, TwoFailedAttemptsEndInEachHelpersOwnText) {
    struct Case {
        const char* name;
        int status;
        std::function<std::optional<std::string>()> call;  // the error, if any
        std::string expected;
        std::size_t log_lines;  // "LCU GET URL" or "LCU GET Binary URL", one per attempt
    };
    const auto get = [] { return error_of(lcu_get_body(kSummonerPath)); };
    const auto post = [] { return error_of(lcu_post("lol-lobby/v2/lobby/matchmaking/search", "{}")); };
    const auto patch = [] { return error_of(lcu_patch("lol-champ-select/v1/session/actions/5", "{}")); };
    const auto image = [] { return error_of(fetch_lcu_image_binary("x.png")); };
    // These rules have no limit, so both attempts meet the same status. A GET refuses 201 and 204
    // although they are success codes, and a POST refuses a redirect.
    const std::vector<Case> cases = {
        {"GET 404", 404, get, "请求失败或认证失效", 2},
        {"GET 204", 204, get, "请求失败或认证失效", 2},
        {"GET 201", 201, get, "请求失败或认证失效", 2},
        {"POST 500", 500, post, "POST请求失败或认证失效", 0},
        {"POST 302", 302, post, "POST请求失败或认证失效", 0},
        {"PATCH 401", 401, patch, "PATCH请求失败或认证失效", 0},
        {"image 404", 404, image, "图片二进制请求失败或认证失效", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->reset();
        client->add_rule(FakeRule::answer(c.status));
        LogCapture log;
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(client->requests().size(), 2u);
        // "LCU GET" is the common start of the plain and the binary URL line, so one count serves
        // both kinds; POST and PATCH write neither.
        EXPECT_EQ(log.count("LCU GET"), c.log_lines);
    }
}

TEST_F(Helpers, TheFirstFailureOfAProcessRetriesWithTheSameCredentials) {
    test::ScopedManualClock clock;
    client->add_rule(FakeRule::answer(500));
    LogCapture log;
    // The manual clock stands still during the call, so no refresh comes due and the second
    // attempt goes out with the stored pair. Both requests being authorized confirms that the pair
    // was not lost.
    EXPECT_EQ(lcu_get_body(kSummonerPath).error(), "请求失败或认证失效");
    EXPECT_EQ(log.count("开始查找英雄联盟客户端进程..."), 1u);  // get_auth's; the refreshes only start the clock
    const auto requests = client->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].authorized && requests[1].authorized);
}

TEST_F(Helpers, ARefreshFindsTheRestartedClientAndTheSecondAttemptReachesIt) {
    test::ScopedManualClock clock;
    client->set_document(kSummonerPath, kSummoner);
    ASSERT_TRUE(lcu_get(kSummonerPath, decode_json).has_value());
    (void)refresh_auth();  // starts the refresh clock
    // More than the one-second interval, so the refresh after the failed first attempt is allowed
    // to scan again.
    clock->advance(2s);

    // The client restarts with another port and token; the stored pair is stale.
    client->stop();
    auto restarted = std::make_unique<FakeClient>();
    restarted->set_document(kSummonerPath, kSummoner);
    auto restarted_view = std::make_unique<test::ProcTree>();
    test::make_proc_view(restarted_view->root(), {restarted->pid()});
    set_proc_root_for_testing(restarted_view->root());
    ::setenv("KESTRUNE_LCU_CA_FILE", restarted->ca_file().c_str(), 1);
    // Only the HTTP client is reset, because it must load the new root. The stored credentials
    // stay stale on purpose: the first attempt has to fail on the old port for the refresh to be
    // exercised.
    reset_lcu_client_for_testing();

    const auto got = lcu_get(kSummonerPath, decode_puuid);
    ASSERT_TRUE(got.has_value()) << got.error();
    // One request, because the first attempt went to the old port and did not reach the restarted
    // client.
    ASSERT_EQ(restarted->requests().size(), 1u);
    EXPECT_TRUE(restarted->requests()[0].authorized);
    EXPECT_EQ(get_auth().value().port, std::to_string(restarted->port()));
}

TEST_F(Helpers, ABodyThatDoesNotDecodeEndsTheCallWithoutASecondAttempt) {
    client->set_document(kSummonerPath, R"({"gameName":"Konata"})");
    LogCapture log;
    // The request itself succeeded, so there is no refresh and no retry. The decoder's own text
    // follows the fixed prefix.
    EXPECT_EQ(lcu_get(kSummonerPath, decode_puuid).error(), "反序列化失败: missing field `puuid`");
    EXPECT_EQ(client->requests().size(), 1u);
    EXPECT_EQ(log.count("LCU GET URL: "), 1u);
}

TEST_F(Helpers, ABodyCutShortAfterASuccessStatusEndsTheCallWithTheReadersDescription) {
    struct Case {
        const char* name;
        std::function<std::optional<std::string>()> call;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {"GET", [] { return error_of(lcu_get_body(kSummonerPath)); }, "反序列化失败: "},
        {"POST", [] { return error_of(lcu_post("lol-matchmaking/v1/ready-check/accept", "null")); }, "反序列化失败: "},
        {"image", [] { return error_of(fetch_lcu_image_binary("a.png")); }, "读取图片失败: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->reset();
        client->add_rule(FakeRule::cut());
        const auto error = c.call();
        ASSERT_TRUE(error.has_value());
        // The text after the prefix comes from the code that reads the body, so only the prefix is
        // compared exactly; the size check then makes sure that something follows it.
        EXPECT_TRUE(error->starts_with(c.prefix)) << *error;
        EXPECT_GT(error->size(), c.prefix.size()) << "the reader's description is missing";
        EXPECT_EQ(client->requests().size(), 1u);  // no second attempt
    }
}

// The resident-set peak since the last reset, from the process's own counters.
std::int64_t peak_resident_bytes() {
    // VmHWM is the highest resident size, given in kB. substr(6) skips the label, and stoll passes
    // over the blanks and stops at the unit. The result is -1 when the line is not found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// The current resident size, read in the same way from the VmRSS line.
std::int64_t resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// On Linux, writing 5 to clear_refs sets the peak back to the current resident size. The temporary
// stream is closed at the end of the statement, so the value is written by the time the function
// returns.
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST_F(Helpers, ABodyPastTheCapOrCutShortFailsWithItsTextAndIsNeverHeldWhole) {
    // 32 MiB is 33554432 bytes. With the 16 MiB margin a call may raise the peak by less than
    // 50331648 bytes, so holding a 200000000-byte body whole would be noticed.
    constexpr std::int64_t kCap = std::int64_t{32} << 20;
    [[maybe_unused]] constexpr std::int64_t kMargin = std::int64_t{16} << 20;  // the client's buffers, the heap's slack
    struct Case {
        const char* name;
        FakeRule rule;
        std::function<std::optional<std::string>()> call;
        std::string expected;  // the whole text, or a prefix when it ends in ": "
    };
    const auto get = [] { return error_of(lcu_get_body(kSummonerPath)); };
    const auto image = [] { return error_of(fetch_lcu_image_binary("lol-game-data/assets/v1/profile-icons/1.jpg")); };
    const auto post = [] { return error_of(lcu_post("lol-matchmaking/v1/ready-check/accept", "null")); };
    const std::vector<Case> cases = {
        {"GET, a body that never ends", FakeRule::endless(), get, "反序列化失败: the answer is larger than 32 MiB"},
        {"GET, 200 MB", FakeRule::huge(200'000'000), get, "反序列化失败: the answer is larger than 32 MiB"},
        {"GET, just past the cap", FakeRule::huge(kCap + 1), get, "反序列化失败: the answer is larger than 32 MiB"},
        {"GET, cut short", FakeRule::cut(), get, "反序列化失败: "},
        {"image, a body that never ends", FakeRule::endless(), image, "读取图片失败: the answer is larger than 32 MiB"},
        {"image, 200 MB", FakeRule::huge(200'000'000), image, "读取图片失败: the answer is larger than 32 MiB"},
        {"POST, 200 MB", FakeRule::huge(200'000'000), post, "反序列化失败: the answer is larger than 32 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->reset();
        client->add_rule(c.rule);
        // The peak is reset before the starting size is read and is read again right after the
        // call, so the difference covers this call and not an earlier, larger case.
        reset_peak_resident();
        const std::int64_t before = resident_bytes();
        const auto error = c.call();
        const std::int64_t peak = peak_resident_bytes();
        ASSERT_TRUE(error.has_value());
        // An expected text ending in ": " is a bare prefix and needs a description after it; any
        // other must match in full.
        if (c.expected.ends_with(": "))
            EXPECT_TRUE(error->starts_with(c.expected) && error->size() > c.expected.size()) << *error;
        else
            EXPECT_EQ(*error, c.expected);
        EXPECT_EQ(client->requests().size(), 1u);  // no second attempt after a success status
#ifndef __SANITIZE_ADDRESS__                       // the sanitizer's quarantine keeps freed buffers resident
        EXPECT_LT(peak - before, kCap + kMargin) << "peak " << peak << ", before " << before;
#else
        (void)peak, (void)before;
#endif
    }
    // A body just within the cap still arrives whole.
    client->reset();
    // The limit is inclusive: exactly 33554432 bytes arrive, while the row with one byte more is
    // refused.
    client->add_rule(FakeRule::huge(kCap));
    const auto body = lcu_get_body(kSummonerPath);
    ASSERT_TRUE(body.has_value()) << body.error();
    EXPECT_EQ(static_cast<std::int64_t>(body->size()), kCap);
}

TEST_F(Helpers, ConcurrentCallsShareTheOneClient) {
    client->set_document(kSummonerPath, kSummoner);
    std::atomic<int> succeeded = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i)
                if (lcu_get(kSummonerPath, decode_puuid).value_or("") == "e51ec234") ++succeeded;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(succeeded.load(), 80);
    // Eight threads have at most eight requests in flight, so more connections would mean that
    // some were not reused. Fewer are fine, as the number depends on timing.
    EXPECT_LE(client->connection_count(), 8u);
}

TEST_F(Helpers, PostAndPatchSucceedOnAny2xxWhateverTheBody) {
    struct Case {
        const char* name;
        FakeRule rule;
    };
    // Rules built with -1 or without a count stay in force, so one rule answers both the POST and
    // the PATCH of a case. The bodies include an empty one and one that is not JSON, since these
    // helpers do not decode what they receive.
    const std::vector<Case> cases = {
        {"204 without a body", FakeRule::answer(204)},          {"200 null", FakeRule::answer(200, -1, "null")},
        {"200 empty object", FakeRule::answer(200, -1, "{}")},  {"200 empty", FakeRule::answer(200)},
        {"201 not JSON", FakeRule::answer(201, -1, "created")}, {"299", FakeRule::answer(299)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->reset();
        client->add_rule(c.rule);
        EXPECT_TRUE(lcu_post("lol-matchmaking/v1/ready-check/accept", "null").has_value());
        EXPECT_TRUE(
            lcu_patch("lol-champ-select/v1/session/actions/5", R"({"championId":157,"type":"ban","completed":true})")
                .has_value());
        const auto requests = client->requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, "POST");
        // The text given to the helper is sent as it stands, without being quoted or encoded
        // again.
        EXPECT_EQ(requests[0].body, "null");
        EXPECT_EQ(requests[0].content_type, "application/json");
        EXPECT_EQ(requests[1].method, "PATCH");
        EXPECT_EQ(requests[1].path, "/lol-champ-select/v1/session/actions/5");
        EXPECT_EQ(requests[1].body, R"({"championId":157,"type":"ban","completed":true})");
        EXPECT_EQ(requests[1].content_type, "application/json");
    }
}

TEST_F(Helpers, TheBodyIsEncodedByTheGivenEncoderAndAFailedEncodingSendsNothing) {
    const auto encode = [](const nlohmann::json& j) -> Result<std::string> { return j.dump(); };
    ASSERT_TRUE(lcu_post("lol-lobby/v2/lobby/matchmaking/search", nlohmann::json::object(), encode).has_value());
    EXPECT_EQ(client->requests().at(0).body, "{}");

    // Clears the successful POST, so the final check for an empty list speaks for the two refused
    // encodings alone.
    client->clear_requests();
    const auto refuse = [](int) -> Result<std::string> { return fail("cannot encode"); };
    // The caller receives the helper's general failure text; the encoder's "cannot encode" does
    // not come through.
    EXPECT_EQ(lcu_post("lol-lobby/v2/lobby/matchmaking/search", 1, refuse).error(), "POST请求失败或认证失效");
    EXPECT_EQ(lcu_patch("lol-champ-select/v1/session/actions/1", 1, refuse).error(), "PATCH请求失败或认证失效");
    EXPECT_TRUE(client->requests().empty());
}

TEST_F(Helpers, AnImagesContentTypeIsTheHeaderWhenItIsUsableAndElsePng) {
    struct Case {
        const char* name;
        std::optional<std::string> header;
        std::string expected;
    };
    // A tab is accepted inside the value, a byte above 0x7E makes the whole header unusable, and
    // an empty header counts as present, so it stays empty and does not become image/png.
    const std::vector<Case> cases = {
        {"jpeg", "image/jpeg", "image/jpeg"},
        {"with a tab", "image/png;\tq=1", "image/png;\tq=1"},
        {"no header", std::nullopt, "image/png"},
        {"a byte above 0x7E", "image/p\xE9ng", "image/png"},
        {"empty", "", ""},
    };
    // The explicit length of 15 is needed because the data contains zero bytes; without it the
    // string would end after the first 8. Comparing all 15 shows that the image is passed on as
    // binary data, not as text.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\xff\x00tail", 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->reset();
        client->set_document("lol-game-data/assets/v1/champion-icons/1.png", bytes, c.header);
        LogCapture log;
        const auto image = fetch_lcu_image_binary("/lol-game-data/assets/v1/champion-icons/1.png");
        ASSERT_TRUE(image.has_value()) << image.error();
        EXPECT_EQ(image->content_type, c.expected);
        EXPECT_EQ(std::string(image->bytes.begin(), image->bytes.end()), bytes);
        EXPECT_EQ(log.count(fmt::format("LCU GET Binary URL: https://127.0.0.1:{}/lol-game-data/", client->port())),
                  1u);
    }
}

TEST_F(Helpers, StoppingTheRunningTaskAbortsAHangingRequestAtOnce) {
    client->add_rule(FakeRule::delay(600'000));
    // Starts out as a success, so the error checked below must come from the call. The task writes
    // it, and it is read only after the join.
    Result<std::string> got = std::string();
    // Neither the lambda nor the call passes a stop token on, so the helper has to pick up the
    // stop from the task it runs in.
    auto task = Runtime::instance().spawn(Lane::Command, [&](std::stop_token) { got = lcu_get_body(kSummonerPath); });
    while (client->requests().empty()) std::this_thread::sleep_for(5ms);
    // The loop above has waited until the request reached the client, so the stop hits a transfer
    // under way and not a call that has yet to send.
    task.request_stop();
    task.join();
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "请求失败或认证失效");
    EXPECT_EQ(client->requests().size(), 1u);  // no second attempt for a stopped task
}

TEST_F(Helpers, AnExplicitStopTokenAbortsATransferToo) {
    client->add_rule(FakeRule::delay(600'000));
    std::stop_source stop;
    Result<void> got;
    // This is a plain thread and not a Runtime task, so the token passed as the last argument is
    // what carries the stop.
    std::thread worker([&] { got = lcu_post("lol-matchmaking/v1/ready-check/accept", "null", stop.get_token()); });
    while (client->requests().empty()) std::this_thread::sleep_for(5ms);
    stop.request_stop();
    worker.join();
    EXPECT_EQ(got.error(), "POST请求失败或认证失效");
}

TEST_F(Helpers, TheChainIsCheckedButNotTheHostName) {
    FakeClientOptions options;
    // The certificate then does not name the address being called. The request still succeeds
    // because the chain leads to the trusted root.
    options.leaf_names_address = false;
    start_client(options);
    client->set_document(kSummonerPath, kSummoner);
    EXPECT_TRUE(lcu_get(kSummonerPath, decode_json).has_value());
}

TEST_F(Helpers, ACertificateFromAnotherRootIsRefused) {
    // Serves as the source of a root that did not sign the certificate of the client under test.
    FakeClient stranger;
    ::setenv("KESTRUNE_LCU_CA_FILE", stranger.ca_file().c_str(), 1);
    reset_lcu_client_for_testing();
    client->set_document(kSummonerPath, kSummoner);
    EXPECT_EQ(lcu_get_body(kSummonerPath).error(), "请求失败或认证失效");

    ::unsetenv("KESTRUNE_LCU_CA_FILE");  // the built-in root did not sign this client either
    reset_lcu_client_for_testing();
    EXPECT_EQ(lcu_get_body(kSummonerPath).error(), "请求失败或认证失效");
    // The TLS handshake fails before any HTTP is sent, so the client has no request on record from
    // any attempt.
    EXPECT_TRUE(client->requests().empty());
}

TEST_F(Helpers, AnUnusableRootFileFailsEveryRequestWithAClearText) {
    // Used merely as a directory for the test's files; no process is added to it.
    test::ProcTree dir;
    const std::string missing = dir.root() + "/missing.pem";
    ::setenv("KESTRUNE_LCU_CA_FILE", missing.c_str(), 1);
    reset_lcu_client_for_testing();
    const std::string expected = "无法读取游戏客户端根证书 " + missing + ": No such file or directory";
    EXPECT_EQ(lcu_get_body(kSummonerPath).error(), expected);
    EXPECT_EQ(lcu_post("a", "null").error(), expected);

    const std::string junk = dir.root() + "/junk.pem";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next call reads it.
    std::ofstream(junk) << "not a certificate\n";
    ::setenv("KESTRUNE_LCU_CA_FILE", junk.c_str(), 1);
    // No reset is needed after the variable changes: a failed build leaves no client behind, so
    // the next call reads the variable again. The last step of this test relies on the same rule.
    EXPECT_EQ(fetch_lcu_image_binary("a.png").error(), "游戏客户端根证书无效: " + junk);
    EXPECT_TRUE(client->requests().empty());

    // Once the file is right, the next request builds the client.
    ::setenv("KESTRUNE_LCU_CA_FILE", client->ca_file().c_str(), 1);
    client->set_document(kSummonerPath, kSummoner);
    EXPECT_TRUE(lcu_get_body(kSummonerPath).has_value());
}

TEST_F(Helpers, NoProxyIsEverUsed) {
    client->set_document(kSummonerPath, kSummoner);
    // Both spellings of the proxy variables point at a port where this test runs no server, so a
    // request that followed one of them would not reach the fake client.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        ::setenv(name, "http://127.0.0.1:9", 1);
    const auto got = lcu_get_body(kSummonerPath);
    // Cleared right after the call, ahead of the check, because the environment belongs to the
    // whole process and would carry over into later tests.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) ::unsetenv(name);
    EXPECT_TRUE(got.has_value()) << got.error();
}

TEST_F(Helpers, WithNoClientRunningEveryHelperFailsAtOnceWithoutARequestLine) {
    // Stopped before the first request, so no credentials are stored yet and the scan finds
    // nothing. The helpers return the scan's error unchanged, without their own prefix or text.
    client->stop();
    LogCapture log;
    EXPECT_EQ(lcu_get_body(kSummonerPath).error(), "未找到英雄联盟客户端进程");
    EXPECT_EQ(lcu_post("a", "null").error(), "未找到英雄联盟客户端进程");
    EXPECT_EQ(lcu_patch("a", "null").error(), "未找到英雄联盟客户端进程");
    EXPECT_EQ(fetch_lcu_image_binary("a.png").error(), "未找到英雄联盟客户端进程");
    EXPECT_FALSE(log.contains("LCU GET"));
}

TEST_F(Helpers, AClientThatClosedAfterItsCredentialsWereStoredFailsBothAttempts) {
    client->set_document(kSummonerPath, kSummoner);
    ASSERT_TRUE(lcu_get_body(kSummonerPath).has_value());
    client->stop();
    // Here the first call has stored a pair, so this one gets as far as sending and ends with the
    // request's text, not with the one for a missing process.
    EXPECT_EQ(lcu_get_body(kSummonerPath).error(), "请求失败或认证失效");
}

// The real process table: every LeagueClientUx.exe of this user is a candidate (other tests
// may run theirs meanwhile); whichever wins, its own command line gave the pair.
TEST_F(Helpers, TheRealProcessTableFindsASimulatedClientByItsName) {
    set_proc_root_for_testing({});
    reset_auth_for_testing();
    const auto auth = get_auth_info();
    ASSERT_TRUE(auth.has_value()) << auth.error();
    const auto winner = CURRENT_PID.load();
    // get_auth_info leaves the pid of the process it chose in CURRENT_PID; 0 would mean that none
    // was recorded.
    ASSERT_NE(winner, 0u);
    const auto line = platform::ProcScan().command_line(winner);
    ASSERT_TRUE(line.has_value());
    // Reads the winner's command line afresh and parses it again, which ties the pair to that
    // process whichever candidate was chosen.
    EXPECT_EQ(parse_auth_arguments(*line).value(), *auth);
    // The token can be compared with this test's client only when that client was the one chosen.
    if (winner == static_cast<std::uint32_t>(client->pid())) {
        EXPECT_EQ(auth->token, client->token());
    }
}

}  // namespace
}  // namespace kestrune::lcu::util
