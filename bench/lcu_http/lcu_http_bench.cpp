// Sequential GETs from the simulated client through the client helpers (lcu_get_body, as
// every endpoint uses it) and through a bare libcurl loop in the same process: one easy
// handle, reused, on one kept-alive connection, with the same root of trust and the same
// Basic credentials. Their requests alternate one by one, at 1, 20 and 100 KiB, so a
// busy moment of the machine falls on both; prints requests per second (min/median/max
// over the rounds), the per-round ratio helpers / bare loop, and the connections opened.
// The bare loop gathers each body into a new string, as the helpers hand each one out; a
// second bare loop keeps one buffer for every body, to show what the allocator adds (a
// freed 100 KiB body goes back to the system, and the next one faults its pages in anew).
//
//   bench_lcu_http [--rounds N] [--block N] [--delay MS] [--log]
// --delay makes the client wait that long before every answer; --log writes the INFO line
// of each request (to standard error) as the program does.

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/log.h"
#include "lcu/util/auth.h"
#include "lcu/util/http.h"
#include "lcu/util/token.h"
#include "support/fake_client.h"
#include "support/proc_tree.h"

using namespace kestrune;
using Clock = std::chrono::steady_clock;

namespace {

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

size_t append_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The floor: what libcurl alone does for the same request on a reused handle.
class BareLoop {
public:
    BareLoop(const test::FakeClient& client, const std::string& pem) : pem_(pem) {
        easy_ = curl_easy_init();
        curl_blob ca{const_cast<char*>(pem_.data()), pem_.size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &ca);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(easy_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy_, CURLOPT_USERNAME, "riot");
        curl_easy_setopt(easy_, CURLOPT_PASSWORD, client.token().c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_PROXY, "");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, append_body);
        base_ = fmt::format("https://127.0.0.1:{}/", client.port());
    }
    ~BareLoop() { curl_easy_cleanup(easy_); }
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    // `keep`: into the one buffer kept from the last request, else into a new string (the
    // document in hand, as a function returning it gives it).
    std::size_t get(std::string_view path, bool keep) {
        std::string fresh;
        std::string& body = keep ? kept_ : fresh;
        body.clear();
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body);
        const std::string url = base_ + std::string(path);
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        long status = 0;
        if (curl_easy_perform(easy_) != CURLE_OK) return 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        return status == 200 ? body.size() : 0;
    }

private:
    std::string pem_;
    std::string base_;
    std::string kept_;
    CURL* easy_ = nullptr;
};

struct Spread {
    double min, median, max;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15, block = 100, delay_ms = 0;
    bool with_log = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto number = [&](int& out) {
            if (i + 1 < argc) out = std::max(0, std::atoi(argv[++i]));
        };
        if (arg == "--rounds")
            number(rounds);
        else if (arg == "--block")
            number(block);
        else if (arg == "--delay")
            number(delay_ms);
        else if (arg == "--log")
            with_log = true;
    }
    rounds = std::max(rounds, 1);
    block = std::max(block, 1);
    log::set_filter(with_log ? "info" : "warn");

    test::FakeClient client;
    const std::vector<std::size_t> sizes{1024, 20 * 1024, 100 * 1024};
    std::vector<std::string> paths, docs;
    for (const auto size : sizes) {
        paths.push_back(fmt::format("lol-match-history/v1/games/{}", 8786879000 + size / 1024));
        docs.push_back(document_of(size));
        client.set_document(paths.back(), docs.back());
    }
    if (delay_ms > 0) client.add_rule(test::FakeRule::delay(delay_ms));
    test::ProcTree view;
    test::make_proc_view(view.root(), {client.pid()});
    lcu::util::set_proc_root_for_testing(view.root());
    ::setenv("KESTRUNE_LCU_CA_FILE", client.ca_file().c_str(), 1);
    std::ifstream in(client.ca_file(), std::ios::binary);
    std::ostringstream pem;
    pem << in.rdbuf();

    BareLoop bare(client, pem.str());
    // Both sides open their connection (and the helpers find the client) before the clock runs.
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const auto ours = lcu::util::lcu_get_body(paths[s]);
        if (!ours || ours->size() != docs[s].size() || bare.get(paths[s], true) != docs[s].size()) {
            std::fprintf(stderr, "warm-up failed: %s\n", ours ? "wrong size" : ours.error().c_str());
            return 1;
        }
    }
    const auto connections_before = client.connection_count();

    // Requests alternate one by one (which side goes first flips each round), each timed
    // on its own, so a busy moment of the machine falls on both sides alike.
    const auto timed = [](auto&& one, double& total) {
        const auto start = Clock::now();
        const bool ok = one();
        total += std::chrono::duration<double>(Clock::now() - start).count();
        return ok;
    };
    const std::size_t n = sizes.size();
    std::vector<std::vector<double>> ours_rate(n), bare_rate(n), kept_rate(n), ratio(n), kept_ratio(n);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t s = 0; s < n; ++s) {
            const auto ours_one = [&] {
                const auto got = lcu::util::lcu_get_body(paths[s]);
                return got && got->size() == docs[s].size();
            };
            const auto bare_one = [&] { return bare.get(paths[s], false) == docs[s].size(); };
            const auto kept_one = [&] { return bare.get(paths[s], true) == docs[s].size(); };
            double ours = 0, floor = 0, kept = 0;
            for (int i = 0; i < block; ++i) {
                bool ok = true;
                for (int k = 0; k < 3 && ok; ++k) switch ((r + k) % 3) {
                        case 0: ok = timed(ours_one, ours); break;
                        case 1: ok = timed(bare_one, floor); break;
                        default: ok = timed(kept_one, kept); break;
                    }
                if (!ok) {
                    std::fprintf(stderr, "a request failed in round %d at %zu bytes\n", r, sizes[s]);
                    return 1;
                }
            }
            ours_rate[s].push_back(block / ours);
            bare_rate[s].push_back(block / floor);
            kept_rate[s].push_back(block / kept);
            ratio[s].push_back(floor / ours);
            kept_ratio[s].push_back(kept / ours);
        }
    const auto opened = client.connection_count() - connections_before;

    fmt::print(
        "{} rounds of {} sequential GETs per side and size, the sides taking turns; delay {} ms; "
        "request log lines {}\n",
        rounds, block, delay_ms, with_log ? "written" : "off");
    fmt::print("{:<50}{:>10}{:>10}{:>10}\n", "figure", "min", "median", "max");
    bool met = true;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const auto row = [&](std::string_view name, const Spread& v, const char* format) {
            fmt::print("{:<50}{:>10}{:>10}{:>10}\n", fmt::format("{} KiB, {}", sizes[s] / 1024, name),
                       fmt::format(fmt::runtime(format), v.min), fmt::format(fmt::runtime(format), v.median),
                       fmt::format(fmt::runtime(format), v.max));
        };
        row("helpers, requests/s", spread(ours_rate[s]), "{:.0f}");
        row("bare loop, requests/s", spread(bare_rate[s]), "{:.0f}");
        row("bare loop, one buffer, requests/s", spread(kept_rate[s]), "{:.0f}");
        const Spread r = spread(ratio[s]);
        row("ratio helpers / bare loop", r, "{:.3f}");
        row("ratio helpers / bare loop, one buffer", spread(kept_ratio[s]), "{:.3f}");
        met = met && r.median >= 0.95;
    }
    fmt::print("connections opened while timed (both sides): {} (goal: 0, each side keeps its one)\n", opened);
    fmt::print("goal: helpers at least 0.95 of the bare loop's rate (median ratio) at every size: {}\n",
               met ? "met" : "missed");
    return met ? 0 : 2;
}
