#pragma once
// A simulated game client found by this test's own process scan, spoken to over verified
// HTTPS, with the test clock installed and every endpoint store emptied, so that each
// test starts as a fresh process would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lcu/api/champion_select.h"
#include "lcu/api/game_detail.h"
#include "lcu/api/match_history.h"
#include "lcu/api/phase.h"
#include "lcu/api/summoner.h"
#include "lcu/util/auth.h"
#include "lcu/util/lcu_client.h"
#include "lcu/util/token.h"
#include "support/fake_client.h"
#include "support/manual_clock.h"

namespace kestrune::test {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// A document captured from a real client.
inline std::string captured_fixture(std::string_view relative) {
    return read_file(std::filesystem::path(KESTRUNE_SOURCE_DIR) / "tests/fixtures/captured" / relative);
}

// A document of the project's own test set.
inline std::string project_fixture(std::string_view relative) {
    return read_file(std::filesystem::path(KESTRUNE_SOURCE_DIR) / "tests/fixtures" / relative);
}

inline void clear_endpoint_stores() {
    lcu::api::summoner_cache().clear();
    lcu::api::phase_cache().clear();
    lcu::api::match_history_cache().clear();
    lcu::api::game_detail_cache().clear();
    lcu::api::champ_select_session_cache().clear();
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("kestrune-api-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        client_ = std::make_unique<FakeClient>();
        point_scan_at({client_->pid()});
        ::setenv("KESTRUNE_LCU_CA_FILE", client_->ca_file().c_str(), 1);
        lcu::util::reset_lcu_client_for_testing();
        clear_endpoint_stores();
    }

    void TearDown() override {
        clear_endpoint_stores();
        lcu::util::reset_auth_for_testing();
        lcu::util::reset_lcu_client_for_testing();
        lcu::util::set_proc_root_for_testing("");
        ::unsetenv("KESTRUNE_LCU_CA_FILE");
        client_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The scan sees only these processes (none: no client is running).
    void point_scan_at(const std::vector<pid_t>& pids) {
        const auto proc = dir_ / ("proc-" + std::to_string(++views_));
        make_proc_view(proc, pids);
        lcu::util::set_proc_root_for_testing(proc.string());
        lcu::util::reset_auth_for_testing();
    }

    FakeClient& client() { return *client_; }

    // The requests the client received for `path` (leading "/" included, as logged).
    std::vector<FakeRequest> requests_to(std::string_view path) const {
        std::vector<FakeRequest> out;
        for (auto& r : client_->requests())
            if (r.path == path) out.push_back(std::move(r));
        return out;
    }

    // Answers the requests for `path` (without leading "/") with `status`, `times` times.
    void fail_with_status(std::string path, int status = 500, int times = -1) {
        FakeRule rule;
        rule.action = FakeRule::Action::Status;
        rule.path = std::move(path);
        rule.status = status;
        rule.times = times;
        client_->add_rule(rule);
    }

    void delay(std::string path, int delay_ms, int times = 1) {
        FakeRule rule;
        rule.action = FakeRule::Action::Delay;
        rule.path = std::move(path);
        rule.delay_ms = delay_ms;
        rule.times = times;
        client_->add_rule(rule);
    }

    ScopedManualClock clock_;

private:
    std::filesystem::path dir_;
    std::unique_ptr<FakeClient> client_;
    int views_ = 0;
};

}  // namespace kestrune::test
