// The set-up hook starts each background task of its list once, detached, without waiting.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/setup.h"

namespace kestrune::app {
namespace {

std::mutex g_mutex;
std::vector<int> g_runs;
std::atomic<int> g_started{0};

template <int N>
void task(ipc::AppHandle, std::stop_token) {
    {
        std::lock_guard lock(g_mutex);
        g_runs.push_back(N);
    }
    ++g_started;
}

TEST(SetupApp, StartsEveryTaskOnceAndDoesNotWait) {
    static constexpr BackgroundTask tasks[] = {{"first", &task<1>}, {"second", &task<2>}, {"third", &task<3>}};
    ASSERT_TRUE(setup_app(ipc::AppHandle{}, tasks).has_value());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_started < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    std::lock_guard lock(g_mutex);
    std::vector<int> runs = g_runs;
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3}));
}

// The program's own tasks are not started here: they run until the process ends, and this
// process would end under them (the real program runs them in the end-to-end tests).
TEST(SetupApp, TheProgramsListNamesEachTaskOnceInStartOrder) {
    std::vector<std::string_view> names;
    for (const BackgroundTask& t : background_tasks()) names.push_back(t.name);
    std::vector<std::string_view> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "run_startup_tasks");
    EXPECT_EQ(names[1], "start_game_state_monitor");
    EXPECT_EQ(names[2], "refresh_aram_balance_loop");
}

}  // namespace
}  // namespace kestrune::app
