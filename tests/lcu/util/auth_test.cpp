/*
 * Checks how the client's credentials are found, stored and renewed, and how a request URL is
 * built from them. get_auth answers from a process-wide store and scans the process table while
 * that store is empty; refresh_auth re-reads the table once a second has passed on its own clock.
 * Both share the result of a scan made within the last second, including a failed one. The tests
 * swap the process table for a ProcTree, move time by hand and count log lines to see how many
 * scans ran.
 */
#include "lcu/util/auth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lcu/util/token.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/proc_tree.h"

namespace kestrune::lcu::util {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using test::ProcTree;

// Logged once per scan, so its count in a LogCapture is the number of scans since the capture
// began.
constexpr const char* kScanStart = "开始查找英雄联盟客户端进程...";

// Gives each test an empty process table and a clock that moves by advance alone. The store and
// the process root outlive the fixture, so they are reset before and after a test; an empty root
// selects the real process table again.
class Credentials : public ::testing::Test {
protected:
    void SetUp() override {
        reset_auth_for_testing();
        set_proc_root_for_testing(tree.root());
    }
    void TearDown() override {
        reset_auth_for_testing();
        set_proc_root_for_testing({});
    }
    void client(std::uint32_t pid, const std::string& token, const std::string& port) {
        // Removing the pid first lets a test call this again for the same process, which then
        // looks like a client restarted with a new token and port.
        tree.remove(pid);
        tree.add(pid, {"LeagueClientUx.exe", "--remoting-auth-token=" + token, "--app-port=" + port});
    }

    test::ScopedManualClock clock;
    ProcTree tree;
};

TEST_F(Credentials, TheFirstGetScansAndLaterOnesUseTheStore) {
    client(40, "a", "1000");
    LogCapture log;
    EXPECT_EQ(get_auth().value(), (LcuAuth{"a", "1000"}));
    client(40, "b", "2000");
    EXPECT_EQ(get_auth().value(), (LcuAuth{"a", "1000"}));
    EXPECT_EQ(log.count(kScanStart), 1u);
}

TEST_F(Credentials, ConcurrentFirstGetsWaitForOneScanAndFindTheStoreFilled) {
    client(40, "a", "1000");
    LogCapture log;
    std::vector<std::thread> threads;
    std::atomic<int> filled = 0;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // value_or turns a failed get into an empty pair, so a failure shows as a missing
            // count after the join.
            if (get_auth().value_or(LcuAuth{}) == LcuAuth{"a", "1000"}) ++filled;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(filled.load(), 8);
    EXPECT_EQ(log.count(kScanStart), 1u);
}

TEST_F(Credentials, AFailedFirstScanLeavesTheStoreEmptyAndTheNextGetAfterItsSecondScansAgain) {
    EXPECT_EQ(get_auth().error(), "未找到英雄联盟客户端进程");
    client(40, "a", "1000");
    // Without this step the get would be answered by the failed scan, which still holds for its
    // second.
    clock->advance(1s);
    EXPECT_EQ(get_auth().value(), (LcuAuth{"a", "1000"}));
}

// While no client runs, every task's tick asks for the credentials: one scan a second
// answers them all, whatever the scan found.
TEST_F(Credentials, OneScanAnswersEveryGetWithinItsSecond) {
    LogCapture log;
    // The gets fall at 0, 99, ... 891 ms and the clock ends at 990 ms, so the two later steps of 9
    // and 1 ms reach 999 and exactly 1000 ms.
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_EQ(get_auth().error(), "未找到英雄联盟客户端进程");
        clock->advance(99ms);
    }
    EXPECT_EQ(log.count(kScanStart), 1u);

    // A client that appears within the second is found by the first get after it.
    client(40, "a", "1000");
    EXPECT_EQ(get_auth().error(), "未找到英雄联盟客户端进程");
    clock->advance(9ms);  // 999 ms after the scan
    EXPECT_EQ(get_auth().error(), "未找到英雄联盟客户端进程");
    EXPECT_EQ(log.count(kScanStart), 1u);
    clock->advance(1ms);
    EXPECT_EQ(get_auth().value(), (LcuAuth{"a", "1000"}));
    EXPECT_EQ(log.count(kScanStart), 2u);
}

TEST_F(Credentials, ConcurrentGetsWithoutAClientShareOneScan) {
    LogCapture log;
    std::vector<std::thread> threads;
    std::atomic<int> missing = 0;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (get_auth().error() == "未找到英雄联盟客户端进程") ++missing;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(missing.load(), 8);
    EXPECT_EQ(log.count(kScanStart), 1u);
}

// A re-read after a failed request reads the shared scan too: a get's scan within the last
// second serves it, so the machine is never scanned twice in a second.
TEST_F(Credentials, ARefreshWithinASecondOfAGetsScanReadsThatScan) {
    client(40, "a", "1000");
    (void)refresh_auth();  // starts the refresh clock
    clock->advance(1s);
    tree.remove(40);
    // The first refresh left the store empty, so this get has to scan, and it finds no client at
    // the 1 s mark.
    EXPECT_EQ(get_auth().error(), "未找到英雄联盟客户端进程");
    client(40, "b", "2000");
    LogCapture log;
    // The refresh is due, but the get's scan is of the same instant and supplies its failure.
    // Client "b" stays unseen until the clock reaches 2 s.
    EXPECT_EQ(refresh_auth().error(), "未找到英雄联盟客户端进程");
    EXPECT_EQ(log.count(kScanStart), 0u);
    clock->advance(1s);
    EXPECT_EQ(refresh_auth().value(), (LcuAuth{"b", "2000"}));
    EXPECT_EQ(log.count(kScanStart), 1u);
}

TEST_F(Credentials, RefreshReReadsAtMostOnceASecond) {
    client(40, "a", "1000");
    ASSERT_TRUE(get_auth().has_value());
    client(40, "b", "2000");
    LogCapture log;

    // The first refresh of a process only starts the clock.
    EXPECT_EQ(refresh_auth().value(), (LcuAuth{"a", "1000"}));
    clock->advance(900ms);
    EXPECT_EQ(refresh_auth().value(), (LcuAuth{"a", "1000"}));
    EXPECT_EQ(log.count(kScanStart), 0u);

    clock->advance(100ms);  // a full second since the clock started
    EXPECT_EQ(refresh_auth().value(), (LcuAuth{"b", "2000"}));
    EXPECT_EQ(log.count(kScanStart), 1u);
    EXPECT_EQ(get_auth().value(), (LcuAuth{"b", "2000"}));

    // Counts from the re-read at 1000 ms, not from the start of the clock: at 1999 ms the stored
    // pair is still returned.
    clock->advance(999ms);
    client(40, "c", "3000");
    EXPECT_EQ(refresh_auth().value(), (LcuAuth{"b", "2000"}));
    EXPECT_EQ(log.count(kScanStart), 1u);
}

TEST_F(Credentials, AFailedReReadKeepsTheStoredPairAndStillCountsAsTheLastReRead) {
    client(40, "a", "1000");
    ASSERT_TRUE(get_auth().has_value());
    (void)refresh_auth();
    clock->advance(5s);
    tree.remove(40);
    EXPECT_EQ(refresh_auth().error(), "未找到英雄联盟客户端进程");
    EXPECT_EQ(get_auth().value(), (LcuAuth{"a", "1000"}));

    client(41, "b", "2000");
    clock->advance(500ms);
    // The failed re-read at 5 s restarted the interval, so 5.5 s yields the old stored pair and 6
    // s scans again and finds pid 41.
    EXPECT_EQ(refresh_auth().value(), (LcuAuth{"a", "1000"}));
    clock->advance(500ms);
    EXPECT_EQ(refresh_auth().value(), (LcuAuth{"b", "2000"}));
}

TEST(BuildUrl, LoopbackAddressWithoutCredentials) {
    const LcuAuth auth{"s3cret", "51234"};
    EXPECT_EQ(build_url(auth, "/lol-summoner/v1/current-summoner"),
              "https://127.0.0.1:51234/lol-summoner/v1/current-summoner");
    // Leading slashes, however many, collapse into one, and an empty path still gets its slash.
    // The escape %20 must stay as it is; encoding it again would give %2520.
    EXPECT_EQ(build_url(auth, "///lol-summoner/v1/current-summoner"),
              build_url(auth, "lol-summoner/v1/current-summoner"));
    EXPECT_EQ(build_url(auth, ""), "https://127.0.0.1:51234/");
    EXPECT_EQ(build_url(auth, "a/b?c=d%20e"), "https://127.0.0.1:51234/a/b?c=d%20e");
}

}  // namespace
}  // namespace kestrune::lcu::util
