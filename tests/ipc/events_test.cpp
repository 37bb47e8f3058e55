// Events from any thread reach the installed sink whole; without a sink they are dropped.
// The hold keeps the latest of each name for a page that listens late.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ipc/app_handle.h"
#include "ipc/events.h"

namespace kestrune::ipc {
namespace {

TEST(Events, ReachTheSinkFromAnyThreadAsCompactJson) {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> seen;
    set_event_sink([&](std::string name, std::string payload) {
        std::lock_guard lock(mutex);
        seen.emplace_back(std::move(name), std::move(payload));
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i] {
            ipc::AppHandle().emit("session-complete", nlohmann::ordered_json{{"b", i}, {"a", nullptr}});
        });
    }
    for (auto& t : threads) t.join();
    emit_event("game-state-changed", nlohmann::json{{"connected", false}});
    emit_event("bad-text", nlohmann::ordered_json(std::string("ok\xff")));
    set_event_sink(nullptr);
    emit_event("dropped", nlohmann::json(nullptr));

    ASSERT_EQ(seen.size(), 10u);
    int ordered = 0;
    for (int i = 0; i < 8; ++i) {
        ordered += seen[static_cast<std::size_t>(i)].second.starts_with(R"({"b":)") &&
                   seen[static_cast<std::size_t>(i)].second.ends_with(R"(,"a":null})");
    }
    EXPECT_EQ(ordered, 8);
    EXPECT_EQ(seen[8], (std::pair<std::string, std::string>{"game-state-changed", R"({"connected":false})"}));
    EXPECT_EQ(seen[9].first, "bad-text");
    EXPECT_EQ(seen[9].second, "\"ok\xEF\xBF\xBD\"");
}

// What a page that starts listening late is given: the latest of each name, once each, in
// the order they were emitted, each with a seq above any before it.
TEST(EventHold, KeepsTheLatestOfEachNameInEmissionOrder) {
    EventHold hold;
    EXPECT_TRUE(hold.events().empty());
    const auto first = hold.hold("game-state-changed", R"({"connected":false})").seq;
    hold.hold("session-complete", "1");
    hold.hold("game-state-changed", R"({"connected":true})");
    hold.hold("asset-lists-loaded", "null");

    const auto held = hold.events();
    ASSERT_EQ(held.size(), 3u);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : held) got.emplace_back(e.name, e.payload_json);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"session-complete", "1"},
                                                                     {"game-state-changed", R"({"connected":true})"},
                                                                     {"asset-lists-loaded", "null"}}));
    EXPECT_GT(held[0].seq, first);
    EXPECT_LT(held[0].seq, held[1].seq);
    EXPECT_LT(held[1].seq, held[2].seq);
    // Reading the hold does not empty it: a page loaded again gets the same state.
    EXPECT_EQ(hold.events().size(), 3u);
}

}  // namespace
}  // namespace kestrune::ipc
