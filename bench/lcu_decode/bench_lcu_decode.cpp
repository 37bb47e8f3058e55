// Decodes a 20-game match history and the 20 game details into records, and parses
// the same bytes with nlohmann::json::parse; prints the throughput of both, their
// ratio, and what the typed decode allocates against the texts it keeps.
//
//   bench_lcu_decode [captured-fixtures-folder]   (build in Release for real figures)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "lcu/model/records.h"

namespace {

std::size_t g_allocations = 0;
std::size_t g_allocated_bytes = 0;

}  // namespace

void* operator new(std::size_t n) {
    ++g_allocations;
    g_allocated_bytes += n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kestrune::lcu::model;
using kestrune::record::decode_document;
namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Bytes of text the records keep beyond the strings' own inline buffers.
std::size_t kept(const std::string& s) { return s.size() > 15 ? s.size() + 1 : 0; }
std::size_t kept(const Player& p) {
    return kept(p.platform_id) + kept(p.summoner_name) + kept(p.game_name) + kept(p.tag_line) + kept(p.puuid);
}
std::size_t kept(const std::vector<ParticipantIdentity>& ids) {
    std::size_t n = ids.size() * sizeof(ParticipantIdentity);
    for (const auto& i : ids) n += kept(i.player);
    return n;
}
std::size_t kept(const GameDetail& d) {
    return kept(d.end_of_game_result) + kept(d.participant_identities) + d.participants.size() * sizeof(Participant);
}
std::size_t kept(const MatchHistory& h) {
    std::size_t n = kept(h.platform_id) + h.games.games.size() * sizeof(Game);
    for (const Game& g : h.games.games)
        n += kept(g.game_creation_date) + kept(g.game_mode) + kept(g.game_type) + kept(g.platform_id) +
             kept(g.participant_identities) + g.participants.size() * sizeof(Participant);
    return n;
}

template <class F>
double best_seconds(int rounds, F&& f) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path captured = argc > 1 ? fs::path(argv[1]) : fs::path(KESTRUNE_SOURCE_DIR) / "../shared/fixtures/lcu";

    // The history: the first 20 games of the captured 50-game window.
    nlohmann::ordered_json window = nlohmann::ordered_json::parse(read(captured / "match-history/window-0-49.json"));
    auto& games = window["games"]["games"];
    games.erase(games.begin() + std::min<std::ptrdiff_t>(20, static_cast<std::ptrdiff_t>(games.size())), games.end());
    const std::string history = window.dump(2);

    // The details: the captured game documents, taken in turn until there are 20.
    std::vector<fs::path> game_files;
    for (const auto& e : fs::directory_iterator(captured / "game")) game_files.push_back(e.path());
    std::sort(game_files.begin(), game_files.end());
    if (game_files.empty()) {
        std::fprintf(stderr, "no game documents under %s\n", captured.c_str());
        return 1;
    }
    std::vector<std::string> details;
    for (std::size_t i = 0; i < 20; ++i) details.push_back(read(game_files[i % game_files.size()]));

    std::size_t bytes = history.size();
    for (const auto& d : details) bytes += d.size();

    // One pass: the history and its 20 details, as the match-history commands decode them.
    std::size_t kept_bytes = 0;
    const auto typed_pass = [&] {
        auto h = decode_document<MatchHistory>(history);
        if (!h) std::abort();
        kept_bytes = kept(*h);
        for (const auto& d : details) {
            auto g = decode_document<GameDetail>(d);
            if (!g) std::abort();
            kept_bytes += kept(*g);
        }
    };
    const auto tree_pass = [&] {
        std::size_t n = nlohmann::json::parse(history).size();
        for (const auto& d : details) n += nlohmann::json::parse(d).size();
        if (n == 0) std::abort();
    };

    typed_pass();
    tree_pass();
    const std::size_t a0 = g_allocations, b0 = g_allocated_bytes;
    typed_pass();
    const std::size_t typed_allocs = g_allocations - a0, typed_alloc_bytes = g_allocated_bytes - b0;
    const std::size_t a1 = g_allocations, b1 = g_allocated_bytes;
    tree_pass();
    const std::size_t tree_allocs = g_allocations - a1, tree_alloc_bytes = g_allocated_bytes - b1;

    const int rounds = 30;
    const double typed = best_seconds(rounds, typed_pass);
    const double tree = best_seconds(rounds, tree_pass);
    const double mb = static_cast<double>(bytes) / 1e6;

    fmt::print("input: 1 history of 20 games + 20 game details, {:.2f} MB\n", mb);
    fmt::print("decode_document (typed records): {:8.1f} MB/s  ({:.2f} ms per pass)\n", mb / typed, typed * 1e3);
    fmt::print("nlohmann::json::parse (tree):    {:8.1f} MB/s  ({:.2f} ms per pass)\n", mb / tree, tree * 1e3);
    fmt::print("ratio typed/tree: {:.2f}x (target at least 3x)\n", tree / typed);
    fmt::print("allocations per pass: typed {} ({:.2f} MB), tree {} ({:.2f} MB)\n", typed_allocs,
               typed_alloc_bytes / 1e6, tree_allocs, tree_alloc_bytes / 1e6);
    fmt::print("typed decode keeps {:.2f} MB in records; it allocates {:.2f}x that, {:.2f}x the input\n",
               kept_bytes / 1e6, static_cast<double>(typed_alloc_bytes) / static_cast<double>(kept_bytes),
               static_cast<double>(typed_alloc_bytes) / static_cast<double>(bytes));
    return 0;
}
