// The start-up task: the automation start goes off on its own, the game-data lists load,
// and a failed load ends the task without touching the automation start.

#include "app/startup_tasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "lcu/api/game_data_fixture.h"
#include "support/log_capture.h"

namespace kestrune::app {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;

class StartupTasks : public test::GameDataTest {
protected:
    // An automation start that holds until the test lets it go: the start-up task must not
    // wait for it.
    std::function<void()> held_automation() {
        return [this] {
            started_.set_value();
            released_in_time_.set_value(release_.get_future().wait_for(30s) == std::future_status::ready);
        };
    }

    std::promise<void> started_, release_;
    std::promise<bool> released_in_time_;
};

std::ptrdiff_t line_index(const LogCapture& log, std::string_view part) {
    const auto lines = log.all();
    const auto it =
        std::ranges::find_if(lines, [&](const std::string& l) { return l.find(part) != std::string::npos; });
    return it == lines.end() ? -1 : it - lines.begin();
}

TEST_F(StartupTasks, StartsTheAutomationWithoutWaitingThenLoadsTheLists) {
    serve_lists();
    auto started = started_.get_future();
    auto released = released_in_time_.get_future();
    LogCapture log;
    run_startup_tasks(held_automation());

    EXPECT_TRUE(lcu::api::asset_lists_loaded());
    EXPECT_EQ(lcu::api::champion_map().size(), 2u);
    const auto starting = line_index(log, "Starting automation system...");
    ASSERT_GE(starting, 0);
    EXPECT_LT(starting, line_index(log, "Initializing asset API caches"));
    EXPECT_GE(line_index(log, "Asset API caches initialized successfully"), 0);

    ASSERT_EQ(started.wait_for(30s), std::future_status::ready);
    release_.set_value();
    EXPECT_TRUE(released.get());
}

TEST_F(StartupTasks, AFailedLoadEndsTheTaskAndTheAutomationStillStarts) {
    point_scan_at({});  // no client yet
    auto started = started_.get_future();
    auto released = released_in_time_.get_future();
    LogCapture log;
    run_startup_tasks(held_automation());

    EXPECT_FALSE(lcu::api::asset_lists_loaded());
    EXPECT_EQ(map_entries(), 0u);
    EXPECT_TRUE(log.contains("Starting automation system..."));
    EXPECT_TRUE(log.contains("未找到英雄联盟客户端进程"));
    EXPECT_FALSE(log.contains("initialized successfully"));

    ASSERT_EQ(started.wait_for(30s), std::future_status::ready);
    release_.set_value();
    EXPECT_TRUE(released.get());
}

}  // namespace
}  // namespace kestrune::app
