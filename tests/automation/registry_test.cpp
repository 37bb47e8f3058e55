// The task registry and the switches: start-up reads the four switches, a written switch
// starts, restarts or stops its task, and a stopped task ends where it waits (a hanging
// client request included) without a further line.

#include "automation/automation_system.h"

#include "automation/automation_fixture.h"
#include "automation/task_registry.h"
#include "command/command_call.h"
#include "lcu/api/phase.h"

namespace kestrune::automation {
namespace {

using namespace std::chrono_literals;
using config::Value;
using test::LogRow;
using test::LogTable;

constexpr const char* kStartSwitch = "settings.auto.startMatchSwitch";
constexpr const char* kAcceptSwitch = "settings.auto.acceptMatchSwitch";
constexpr const char* kBanSwitch = "settings.auto.banChampionSwitch";
constexpr const char* kPickSwitch = "settings.auto.pickChampionSwitch";
constexpr const char* kAcceptPath = "/lol-matchmaking/v1/ready-check/accept";
constexpr const char* kPhasePath = "/lol-gameflow/v1/gameflow-phase";

Value wrapped(bool on) { return Value(Value::Map{{"value", Value(on)}}); }

LogTable rows_of(const test::LogCapture& log, std::string_view prefix_filter = {}) {
    auto rows = test::automation_rows(log);
    if (!prefix_filter.empty())
        std::erase_if(rows, [&](const LogRow& r) { return !r.message.starts_with(prefix_filter); });
    return rows;
}

class Registry : public test::AutomationTest {
protected:
    void SetUp() override {
        AutomationTest::SetUp();
        client().set_phase("None");
    }
    AutomationManager& manager() { return *automation_manager(); }
    // The handle of a registered task.
    TaskHandle handle(std::string_view name) {
        auto h = manager().task_handle(name);
        EXPECT_TRUE(h.has_value()) << name;
        return h.value_or(TaskHandle());
    }
    bool seen(std::string_view method, std::string_view path, std::size_t n = 1) {
        return test::eventually([&] { return count(method, path) >= n; });
    }
    // A task's phase read has stored `phase`. The client logs a request before it answers,
    // so a request seen may still read a phase set after it, and be stored after the clock moves.
    static bool phase_stored(std::string_view phase) {
        return test::eventually([&] { return lcu::api::phase_cache().get() == phase; });
    }
};

TEST_F(Registry, StartUpStartsTheTasksWhoseSwitchIsOnInTheirOrder) {
    put(kStartSwitch, Value(true));
    put(kAcceptSwitch, wrapped(true));
    put(kBanSwitch, Value("true"));  // a text is no switch
    test::LogCapture log;
    start_automation_system(store());

    EXPECT_TRUE(manager().has_task("start_match"));
    EXPECT_TRUE(manager().has_task("accept_match"));
    EXPECT_FALSE(manager().has_task("ban_champion"));
    EXPECT_FALSE(manager().has_task("pick_champion"));
    // The tasks' own lines (their bodies' and the registry's from their threads) come in at
    // any point; only the start-up's order is fixed.
    constexpr std::array<std::string_view, 2> kStartUpFiles{"automation_system.cpp", "task_registry.cpp"};
    auto rows = test::automation_rows(log, kStartUpFiles);
    std::erase_if(rows, [](const LogRow& r) { return r.message.starts_with("Task '"); });
    const LogTable expected{
        {"INFO", "========== Starting Automation System =========="},
        {"INFO", "Initializing automation tasks"},
        {"INFO", "Auto-start match config value: Boolean(true)"},
        {"INFO", "Auto-start match is enabled, starting task"},
        {"INFO", "Starting automation task: start_match"},
        {"INFO", "Auto-accept match config value: Map({\"value\": Boolean(true)})"},
        {"INFO", "Auto-accept match is enabled, starting task"},
        {"INFO", "Starting automation task: accept_match"},
        {"INFO", "Auto-ban champion config value: String(\"true\")"},
        {"INFO", "Auto-pick champion config value: Boolean(false)"},
        {"INFO", "Automation tasks initialization completed"},
        {"INFO", "Registering configuration change callbacks"},
        {"INFO", "========== Automation System Started =========="},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rows_of(log, "Task 'start_match' registered"),
              (LogTable{{"INFO", "Task 'start_match' registered successfully"}}));
}

TEST_F(Registry, WrittenSwitchesStartRestartAndStopTheirTask) {
    start_automation_system(store());
    test::LogCapture log;
    put(kAcceptSwitch, wrapped(true));
    const TaskHandle first = handle("accept_match");
    ASSERT_TRUE(seen("GET", kPhasePath));

    put(kAcceptSwitch, Value(true));  // on while running: a fresh start replaces the task
    const TaskHandle second = handle("accept_match");
    ASSERT_TRUE(test::eventually([&] { return first.finished(); }));
    EXPECT_FALSE(second.finished());

    put(kAcceptSwitch, wrapped(false));  // the clock never moves: the task ends at its wait
    ASSERT_TRUE(test::eventually([&] { return second.finished(); }));
    EXPECT_FALSE(manager().has_task("accept_match"));

    put(kAcceptSwitch, Value(false));  // off while not registered
    put(kPickSwitch, Value(3));        // no switch value
    put("settings.auto.acceptmatchSwitch", Value(true));
    put("settings.auto.acceptMatchSwitch ", Value(true));
    put("userTags", Value(Value::List{}));
    EXPECT_FALSE(manager().has_task("accept_match"));
    EXPECT_FALSE(manager().has_task("pick_champion"));

    auto rows = test::automation_rows(log);
    std::erase_if(rows, [](const LogRow& r) {
        return r.message.starts_with("Task 'accept_match' spawned") || r.message == "Starting accept match automation";
    });
    const LogTable expected{
        {"INFO", R"(Config changed: settings.auto.acceptMatchSwitch = Map({"value": Boolean(true)}))"},
        {"INFO", "Config: Enabling accept match automation"},
        {"INFO", "Starting automation task: accept_match"},
        {"INFO", "Task 'accept_match' registered successfully"},
        {"INFO", "Config changed: settings.auto.acceptMatchSwitch = Boolean(true)"},
        {"INFO", "Config: Enabling accept match automation"},
        {"INFO", "Starting automation task: accept_match"},
        {"INFO", "Stopping existing task: accept_match"},
        {"INFO", "Task 'accept_match' registered successfully"},
        {"INFO", R"(Config changed: settings.auto.acceptMatchSwitch = Map({"value": Boolean(false)}))"},
        {"INFO", "Config: Disabling accept match automation"},
        {"INFO", "Stopping automation task: accept_match"},
        {"INFO", "Task 'accept_match' stopped successfully"},
        {"INFO", "Config changed: settings.auto.acceptMatchSwitch = Boolean(false)"},
        {"INFO", "Config: Disabling accept match automation"},
        {"INFO", "Stopping automation task: accept_match"},
        {"WARN", "Attempted to stop non-existent task: accept_match"},
        {"INFO", "Config changed: settings.auto.pickChampionSwitch = Integer(3)"},
        {"WARN", "Invalid value for pickChampionSwitch: Integer(3)"},
        {"INFO", "Config changed: settings.auto.acceptmatchSwitch = Boolean(true)"},
        {"DEBUG", "Config changed for unmonitored key: settings.auto.acceptmatchSwitch"},
        {"INFO", "Config changed: settings.auto.acceptMatchSwitch  = Boolean(true)"},
        {"DEBUG", "Config changed for unmonitored key: settings.auto.acceptMatchSwitch "},
        {"INFO", "Config changed: userTags = List([])"},
        {"DEBUG", "Config changed for unmonitored key: userTags"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(Registry, TheListenerBeforeTheManagerExistsOnlyReports) {
    test::LogCapture log;
    on_automation_config_changed(store(), kStartSwitch, Value(true));
    EXPECT_EQ(test::automation_rows(log),
              (LogTable{{"INFO", "Config changed: settings.auto.startMatchSwitch = Boolean(true)"},
                        {"ERROR", "AutomationManager not initialized when config changed!"}}));
    EXPECT_EQ(automation_manager(), nullptr);
}

TEST_F(Registry, TheAcceptGoesOutWithinOneTickOfTheNewPhaseBeingRead) {
    client().set_phase("Lobby");
    start_automation_system(store());
    put(kAcceptSwitch, Value(true));
    ASSERT_TRUE(phase_stored("Lobby"));  // before the clock moves: its 2 seconds count from now
    client().set_phase("ReadyCheck");
    EXPECT_EQ(count("POST", kAcceptPath), 0u);
    // The phase cache's 2 seconds, then one tick: the ticks of the burst read the fresh phase.
    clock_->advance(2s + 100ms);
    ASSERT_TRUE(seen("POST", kAcceptPath));
    EXPECT_EQ(requests_to(kAcceptPath)[0].body, "null");
    EXPECT_EQ(count("GET", kPhasePath), 2u);
}

TEST_F(Registry, AStopDuringAHangingRequestEndsTheTaskWithoutAnotherLine) {
    client().set_phase("ReadyCheck");
    delay(std::string(kAcceptPath).substr(1), 600'000);  // far longer than any test may run
    start_automation_system(store());
    test::LogCapture log;
    put(kAcceptSwitch, Value(true));
    TaskHandle task = handle("accept_match");
    ASSERT_TRUE(seen("POST", kAcceptPath));
    put(kAcceptSwitch, Value(false));
    task.join();  // returns only because the transfer aborted
    const auto rows = rows_of(log);
    const auto ready = std::ranges::find(rows, LogRow{"INFO", "Ready check detected, accepting match"});
    ASSERT_NE(ready, rows.end());
    for (auto it = ready + 1; it != rows.end(); ++it) {
        EXPECT_TRUE(it->message.starts_with("Config") || it->message.starts_with("Stopping automation task") ||
                    it->message.starts_with("Task 'accept_match' stopped successfully"))
            << *it;
    }
    EXPECT_EQ(count("POST", kAcceptPath), 1u);  // no second attempt after the abort
}

TEST_F(Registry, StartMatchStoppedDuringItsPauseWritesNothingMore) {
    client().set_phase("Lobby");
    client().set_document(
        "lol-summoner/v1/current-summoner",
        R"({"gameName":"A","tagLine":"1","summonerLevel":1,"profileIconId":1,"puuid":"00000001-aaaa-5bbb-8ccc-000000000001"})");
    client().set_document("lol-lobby/v2/lobby", test::project_fixture("lcu/lobby/ranked-duo.json"));
    start_automation_system(store());
    test::LogCapture log;
    put(kStartSwitch, Value(true));
    TaskHandle task = handle("start_match");
    ASSERT_TRUE(seen("POST", "/lol-lobby/v2/lobby/matchmaking/search"));
    clock_->wait_for_sleepers(1);  // in the 6-second pause
    const auto before = rows_of(log).size();
    put(kStartSwitch, Value(false));
    task.join();
    const auto rows = rows_of(log);
    for (auto i = before; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].message.starts_with("Config") || rows[i].message.find("stop") != std::string::npos ||
                    rows[i].message.find("Stop") != std::string::npos)
            << rows[i];
}

// Without a client every tick of every task asks for the credentials and logs its failed
// phase read as ever, but one process scan a second answers them all.
TEST_F(Registry, WithoutAClientTheTicksOfAllFourTasksShareOneScanASecond) {
    point_scan_at({});
    for (const char* key : {kStartSwitch, kAcceptSwitch, kBanSwitch, kPickSwitch}) put(key, wrapped(true));
    test::LogCapture log;
    const auto phase_errors = [&] { return log.count("Get phase error: 未找到英雄联盟客户端进程"); };
    const auto scans = [&] { return log.count("开始查找英雄联盟客户端进程..."); };
    start_automation_system(store());

    // The first ticks of the four come at once; then the ready check's, every 100 ms.
    ASSERT_TRUE(test::eventually([&] { return phase_errors() == 4; }));
    for (std::size_t tick = 1; tick <= 9; ++tick) {
        clock_->advance(100ms);
        ASSERT_TRUE(test::eventually([&] { return phase_errors() == 4 + tick; })) << tick;
    }
    EXPECT_EQ(scans(), 1u);

    // A second after the scan: the ready check's tick and the start task's scan afresh once.
    clock_->advance(100ms);
    ASSERT_TRUE(test::eventually([&] { return phase_errors() == 15; }));
    EXPECT_EQ(scans(), 2u);
    EXPECT_EQ(count("GET", kPhasePath), 0u);
}

// Through the page's command over the process-wide settings file in a folder of its own.
TEST_F(Registry, PutConfigSwitchesTheTask) {
    const auto old = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / ("kestrune-automation-cmd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    start_automation_system();
    ASSERT_TRUE(test::call_command("put_config", {{"key", kBanSwitch}, {"value", {{"value", true}}}}));
    EXPECT_TRUE(manager().has_task("ban_champion"));
    // The stopped task is forgotten by the registry; its thread may still be in a client
    // request, which must end before the client and its connections go.
    TaskHandle task = handle("ban_champion");
    ASSERT_TRUE(test::call_command("put_config", {{"key", kBanSwitch}, {"value", {{"value", false}}}}));
    EXPECT_FALSE(manager().has_task("ban_champion"));
    task.join();
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace kestrune::automation
