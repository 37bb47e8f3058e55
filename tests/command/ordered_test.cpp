// Ordered rows: calls run one at a time, in the order they reached the dispatcher.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "command/dispatcher.h"

namespace kestrune::command {
namespace {

// The mutex guards g_order. The two counters are atomics of their own: how many calls are inside
// record now, and the highest such number seen.
std::mutex g_mutex;
std::vector<std::int32_t> g_order;
std::atomic<int> g_running{0};
std::atomic<int> g_most_running{0};

// Raises the running count, updates the maximum, notes its number, lingers, then lowers the count.
// Two overlapping calls would make `now` 2 and leave that in g_most_running.
Result<void> record(std::int32_t n) {
    const int now = ++g_running;
    int seen = g_most_running.load();
    // A failed exchange loads the current maximum into `seen`, so the loop ends as soon as another
    // call has stored a value at least as high.
    while (now > seen && !g_most_running.compare_exchange_weak(seen, now)) {
    }
    {
        std::lock_guard lock(g_mutex);
        g_order.push_back(n);
    }
    for (int i = 0; i < 50; ++i) std::this_thread::yield();  // room for an overlap to show
    --g_running;
    return ok();
}

// The whole of g_order is compared and nothing clears it, so in one process this test has to come
// before any other that calls record.
TEST(OrderedCommands, RunOneAtATimeInArrivalOrder) {
    const std::vector<CommandRow> table = {ordered_command<record>("record", {"n"})};
    constexpr int kCalls = 200;
    std::vector<std::future<Result<std::string>>> answers;
    for (int i = 0; i < kCalls; ++i) {
        auto promise = std::make_shared<std::promise<Result<std::string>>>();
        answers.push_back(promise->get_future());
        Invocation inv;
        inv.name = "record";
        inv.payload = Json{{"n", i}};
        inv.responder = Responder([promise](Result<std::string> r) { promise->set_value(std::move(r)); });
        ASSERT_TRUE(dispatch_command(table, inv));
    }
    for (auto& a : answers) EXPECT_EQ(*a.get(), "null");
    std::vector<std::int32_t> expected(kCalls);
    for (int i = 0; i < kCalls; ++i) expected[static_cast<std::size_t>(i)] = i;
    std::lock_guard lock(g_mutex);
    EXPECT_EQ(g_order, expected);
    EXPECT_EQ(g_most_running.load(), 1);
}

// "x" does not convert to an i32, so that call is answered with the error and record is not
// entered. The call behind it must still get its answer.
TEST(OrderedCommands, AnArgumentErrorAnswersInTurnAndTheQueueGoesOn) {
    const std::vector<CommandRow> table = {ordered_command<record>("record", {"n"})};
    std::vector<std::future<Result<std::string>>> answers;
    for (const Json& payload : {Json{{"n", "x"}}, Json{{"n", 1}}}) {
        auto promise = std::make_shared<std::promise<Result<std::string>>>();
        answers.push_back(promise->get_future());
        Invocation inv;
        inv.name = "record";
        inv.payload = payload;
        inv.responder = Responder([promise](Result<std::string> r) { promise->set_value(std::move(r)); });
        ASSERT_TRUE(dispatch_command(table, inv));
    }
    EXPECT_EQ(answers[0].get().error(),
              R"(invalid args `n` for command `record`: invalid type: string "x", expected i32)");
    EXPECT_EQ(*answers[1].get(), "null");
}

}  // namespace
}  // namespace kestrune::command
