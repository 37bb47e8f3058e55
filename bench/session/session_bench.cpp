// A cold live-game analysis of ten players against the simulated client, every request
// delayed by a fixed time, then a warm second run over the filled caches: requests made,
// wall time, and wall / (requests × delay), the share the program adds to the client's own
// time. The goals: a ratio of at most 1.10, and a warm run with at least 80% fewer requests.
// Beside it, the same number of bare GETs of one small document through the same client
// helpers, with the same delay: what the client's own serving and its delay's overshoot
// (the machine's timer and scheduler) cost before the analysis does anything.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "analysis/client_sources.h"
#include "analysis/session/session_analysis.h"
#include "analysis/session/session_world.h"
#include "analysis/user_tag/default_tag_configs.h"
#include "command/session.h"
#include "core/log.h"
#include "ipc/events.h"
#include "lcu/util/auth.h"
#include "lcu/util/http.h"
#include "lcu/util/token.h"
#include "support/fake_client.h"
#include "support/proc_tree.h"

using namespace kestrune;
using Clock = std::chrono::steady_clock;

namespace {

// Ten players with 20 recent games each; the user and a friend share three of them.
test::SessionWorld ten_players() {
    test::SessionWorld w;
    w.me = "p-0";
    for (int i = 0; i < 10; ++i) (i < 5 ? w.team_one : w.team_two).emplace_back(fmt::format("p-{}", i), 10 + i);
    std::int64_t id = 1000;
    for (int i = 0; i < 10; ++i)
        for (int g = 0; g < 20; ++g) {
            test::WorldGame game{id++, 420, {{fmt::format("p-{}", i), 100, g % 2 == 0}}};
            if (i == 0 && g < 3) game.seats.push_back({"p-1", 100, g % 2 == 0});
            if (i == 1 && g < 3) continue;  // those games are the user's
            w.games.push_back(std::move(game));
        }
    return w;
}

struct Figures {
    std::size_t requests = 0;
    double wall_s = 0;
    int events = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // bench_session [delay_ms]
    const int delay_ms = argc > 1 ? std::atoi(argv[1]) : 20;
    log::set_filter("warn");

    test::FakeClient client;
    test::install_world(client, ten_players());
    client.set_phase("InProgress");
    test::ProcTree view;
    test::make_proc_view(view.root(), {client.pid()});
    lcu::util::set_proc_root_for_testing(view.root());
    ::setenv("KESTRUNE_LCU_CA_FILE", client.ca_file().c_str(), 1);

    int events = 0;
    ipc::set_event_sink([&](std::string, std::string) { ++events; });
    analysis::Sources sources = analysis::client_sources();
    sources.get_config_value = [](std::string_view) { return config::Value(); };  // the default count
    sources.load_tag_configs = [] { return analysis::user_tag::default_tag_configs(); };
    const analysis::EventEmitter emit = command::app_event_emitter(ipc::AppHandle{});
    client.add_rule(test::FakeRule::delay(delay_ms));

    const auto run = [&]() -> Figures {
        client.clear_requests();
        events = 0;
        const auto start = Clock::now();
        analysis::run_session_analysis(sources, emit);
        Figures f;
        f.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
        f.requests = client.requests().size();
        f.events = events;
        return f;
    };
    const Figures cold = run();
    const Figures warm = run();
    ipc::set_event_sink(nullptr);

    const auto floor_start = Clock::now();
    for (std::size_t i = 0; i < cold.requests; ++i)
        if (!lcu::util::lcu_get_body("lol-gameflow/v1/gameflow-phase")) {
            std::fprintf(stderr, "a bare request failed\n");
            return 1;
        }
    const double floor_s = std::chrono::duration<double>(Clock::now() - floor_start).count();

    const auto print = [&](const char* name, const Figures& f) {
        const double client_s = static_cast<double>(f.requests) * delay_ms / 1000.0;
        std::printf("%s run: %zu requests, %d events, wall %.3f s, wall / (requests x %d ms) = %.3f\n", name,
                    f.requests, f.events, f.wall_s, delay_ms, f.wall_s / client_s);
    };
    print("cold", cold);
    print("warm", warm);
    const double fewer = 1.0 - static_cast<double>(warm.requests) / static_cast<double>(cold.requests);
    std::printf("warm run makes %.1f%% fewer requests than the cold one (goal: at least 80%%)\n", fewer * 100);
    const double client_s = static_cast<double>(cold.requests) * delay_ms / 1000.0;
    const double ratio = cold.wall_s / client_s;
    std::printf("bare requests alone: %zu GETs, wall %.3f s, wall / (requests x %d ms) = %.3f\n", cold.requests,
                floor_s, delay_ms, floor_s / client_s);
    std::printf("cold ratio %.3f (goal: at most 1.10); the analysis' own share beyond the bare requests %.3f\n", ratio,
                (cold.wall_s - floor_s) / client_s);
    if (cold.events != 13) {
        std::fprintf(stderr, "the cold run sent %d events, expected 13\n", cold.events);
        return 1;
    }
    return ratio <= 1.10 && fewer >= 0.80 ? 0 : 2;
}
