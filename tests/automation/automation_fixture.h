#pragma once
// The automation against the simulated client on the test clock, with a settings store of
// the test's own and the automation's log lines read back as (level, message) rows.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "automation/task_registry.h"
#include "config/settings_store.h"
#include "lcu/api/client_fixture.h"
#include "support/log_capture.h"

namespace kestrune::test {

struct LogRow {
    std::string level, message;
    friend bool operator==(const LogRow&, const LogRow&) = default;
    friend std::ostream& operator<<(std::ostream& os, const LogRow& r) { return os << r.level << " " << r.message; }
};
using LogTable = std::vector<LogRow>;

inline constexpr std::array<std::string_view, 5> kAutomationFiles{
    "task_registry.cpp", "automation_system.cpp", "start_match.cpp", "accept_match.cpp", "champion_select.cpp"};

// The rows written by the automation's own files (or by `files` of them), in order.
inline LogTable automation_rows(const LogCapture& log, std::span<const std::string_view> files = kAutomationFiles) {
    LogTable rows;
    for (std::string line : log.all()) {
        if (line.ends_with('\n')) line.pop_back();
        // "[<time> LEVEL file:line] message"
        const auto level_at = line.find(' ') + 1;
        const auto file_at = line.find(' ', level_at) + 1;
        const auto close = line.find("] ", file_at);
        if (level_at == 0 || file_at == 0 || close == std::string::npos) continue;
        const std::string file = line.substr(file_at, line.rfind(':', close) - file_at);
        if (std::ranges::find(files, file) == files.end()) continue;
        rows.push_back({line.substr(level_at, file_at - 1 - level_at), line.substr(close + 2)});
    }
    return rows;
}

// The captured PATCH requests as "path body".
inline std::vector<std::string> patches(const FakeClient& client) {
    std::vector<std::string> out;
    for (const auto& r : client.requests())
        if (r.method == "PATCH") out.push_back(r.path + " " + r.body);
    return out;
}

// Waits (really, up to a minute) until `done` holds; the caller asserts the outcome.
inline bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Captures published without a licence stay out of the repository; a developer who keeps
// them elsewhere names their folder here to run the checks that need them.
inline std::filesystem::path more_captures() {
    const char* dir = std::getenv("KESTRUNE_TEST_MORE_CAPTURES");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path();
}

class AutomationTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        std::random_device rd;
        settings_dir_ = std::filesystem::temp_directory_path() /
                        ("kestrune-automation-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(settings_dir_);
        store_ = std::make_unique<config::Store>(settings_dir_ / "config.yaml");
        log::set_filter("debug");  // the tables hold the DEBUG lines too
    }
    void TearDown() override {
        automation::reset_automation_manager_for_testing();  // every task ended before the client goes
        log::set_filter("info");
        ClientTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(settings_dir_, ec);
    }

    config::Store& store() { return *store_; }
    void put(std::string key, config::Value value) { ASSERT_TRUE(store_->put(std::move(key), std::move(value))); }

    // The requests for `path` (leading "/" included) with `method`.
    std::size_t count(std::string_view method, std::string_view path) const {
        std::size_t n = 0;
        for (const auto& r : requests_to(path)) n += r.method == method;
        return n;
    }

private:
    std::filesystem::path settings_dir_;
    std::unique_ptr<config::Store> store_;
};

}  // namespace kestrune::test
