// Sequential lcu_get of a 20 KB document from the simulated client, beside the curl tool
// making the same requests over one connection in the same run: requests per second,
// connections opened, and the ratio of the two rates.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "core/log.h"
#include "lcu/util/auth.h"
#include "lcu/util/http.h"
#include "lcu/util/token.h"
#include "support/fake_client.h"
#include "support/proc_tree.h"
#include "support/process.h"

using namespace kestrune;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPath = "lol-match-history/v1/games/8786879262";

std::string document_of(std::size_t size) {
    std::string doc = R"({"gameId":8786879262,"participants":[)";
    for (int i = 0; doc.size() + 80 < size; ++i)
        doc += fmt::format(R"({{"participantId":{},"championId":{},"stats":{{"kills":{},"deaths":3}}}},)", i, i * 7,
                           i % 13);
    doc.back() = ']';
    doc += '}';
    doc.resize(std::max(doc.size(), size), ' ');  // trailing white space is allowed after the value
    return doc;
}

}  // namespace

int main(int argc, char** argv) {
    // bench_lcu_http [requests] [--log]: with --log the INFO line of each request is written
    // (to standard error) as in the program; without it the figure is the transfer alone.
    const int requests = argc > 1 ? std::atoi(argv[1]) : 2000;
    const bool with_log = argc > 2 && std::string_view(argv[2]) == "--log";
    log::set_filter(with_log ? "info" : "warn");

    test::FakeClient client;
    const std::string doc = document_of(20 * 1024);
    client.set_document(kPath, doc);
    test::ProcTree view;
    test::make_proc_view(view.root(), {client.pid()});
    lcu::util::set_proc_root_for_testing(view.root());
    ::setenv("KESTRUNE_LCU_CA_FILE", client.ca_file().c_str(), 1);

    const auto size_only = [](std::string_view body) -> Result<std::size_t> { return body.size(); };
    if (auto warm = lcu::util::lcu_get(kPath, size_only); !warm || *warm != doc.size()) {
        std::fprintf(stderr, "warm-up failed: %s\n", warm ? "wrong size" : warm.error().c_str());
        return 1;
    }

    // lcu_get, one call after the other.
    client.clear_requests();
    auto start = Clock::now();
    for (int i = 0; i < requests; ++i) {
        if (!lcu::util::lcu_get(kPath, size_only)) {
            std::fprintf(stderr, "request %d failed\n", i);
            return 1;
        }
    }
    const double ours_s = std::chrono::duration<double>(Clock::now() - start).count();
    const auto ours_connections = client.connection_count();

    // curl with every URL in one invocation, so it keeps one connection.
    const std::string config = view.root() + "/curl.conf";
    {
        std::ofstream out(config);
        out << "silent\nfail\ncacert = \"" << client.ca_file().string() << "\"\nuser = \"riot:" << client.token()
            << "\"\nnoproxy = \"*\"\n";
        for (int i = 0; i < requests; ++i)
            out << "url = \"https://127.0.0.1:" << client.port() << "/" << kPath << "\"\noutput = \"/dev/null\"\n";
    }
    client.clear_requests();
    start = Clock::now();
    const auto curl = test::run_process({"/usr/bin/curl", "--config", config});
    const double curl_s = std::chrono::duration<double>(Clock::now() - start).count();
    if (curl.exit_code != 0) {
        std::fprintf(stderr, "curl failed (%d): %s\n", curl.exit_code, curl.err.c_str());
        return 1;
    }
    const auto curl_connections = client.connection_count();

    const double ours_rate = requests / ours_s;
    const double curl_rate = requests / curl_s;
    std::printf("document: %zu bytes, %d sequential GETs each, request log lines %s\n", doc.size(), requests,
                with_log ? "written" : "off");
    std::printf("lcu_get: %8.0f requests/s, %zu connection(s) opened\n", ours_rate, ours_connections);
    std::printf("curl:    %8.0f requests/s, %zu connection(s) opened (process start included)\n", curl_rate,
                curl_connections);
    std::printf("ratio curl/lcu_get: %.2f (target: at most 1.5, one connection)\n", curl_rate / ours_rate);
    return 0;
}
