// Decodes a 20-game match history and the 20 game details into records, and parses the
// same bytes into RapidJSON's DOM and nlohmann's tree. The three are timed in turn inside
// one loop (their order rotating each round), so a busy moment of the machine falls on all
// of them; prints min/median/max throughput, the per-round ratios, and what the typed decode
// allocates against the texts it keeps.
//
//   bench_lcu_decode [--rounds N] [captured-fixtures-folder]   (build in Release for real figures)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <rapidjson/document.h>
#include <nlohmann/json.hpp>

#include "lcu/model/records.h"

namespace {

// Running totals that are never reset or reduced by a delete. A figure is the difference of two
// readings, so whatever was allocated before the first reading drops out. They are plain integers,
// so the counting is meant for one thread.
std::size_t g_allocations = 0;
std::size_t g_allocated_bytes = 0;

}  // namespace

// Replaces the global allocator for the whole program; the default operator new[] forwards here
// too. malloc may answer a request for 0 bytes with null, so 1 byte is asked for instead and null
// still means out of memory. RapidJSON's default allocator takes its blocks from malloc directly,
// so these counters would miss its DOM.
void* operator new(std::size_t n) {
    ++g_allocations;
    g_allocated_bytes += n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms, plain and sized, must hand
// it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kestrune::lcu::model;
using kestrune::record::decode_document;
namespace fs = std::filesystem;

// A path that can't be opened gives an empty string, not an error; it is the parse of that text
// that fails later.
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
// sizeof already covers each element's inline fields and string objects, so only text held on the
// heap is added. It counts size(), not capacity(), so room left over from growth shows up as
// allocated but not kept.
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
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

constexpr int kPassesPerSample = 4;

struct Spread {
    double min, median, max;
};
// Takes a copy because it sorts. The input must not be empty. With an even count the median is the
// upper of the two middle values: for 30 samples, index 15, the 16th smallest.
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 30;
    fs::path captured = fs::path(KESTRUNE_SOURCE_DIR) / "tests/fixtures/captured/lcu";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            captured = arg;
    }

    // The history: the first 20 games of the captured 50-game window.
    nlohmann::ordered_json window = nlohmann::ordered_json::parse(read(captured / "match-history/window-0-49.json"));
    auto& games = window["games"]["games"];
    // The min keeps the iterator inside the array: with 12 games it erases an empty range at the
    // end.
    games.erase(games.begin() + std::min<std::ptrdiff_t>(20, static_cast<std::ptrdiff_t>(games.size())), games.end());
    const std::string history = window.dump(2);

    // The details: the captured game documents, taken in turn until there are 20.
    std::vector<fs::path> game_files;
    for (const auto& e : fs::directory_iterator(captured / "game")) game_files.push_back(e.path());
    // Directory order is unspecified; sorting makes every run pick the same documents in the same
    // order.
    std::sort(game_files.begin(), game_files.end());
    // Must come before the loop below, whose modulo would divide by zero with no files. With 3
    // files that loop takes 0, 1, 2, 0 and so on, ending at 19 % 3 = 1.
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
        // A failed decode ends the program, so a pass that stops early can't count as a fast one.
        if (!h) std::abort();
        // Assigned, not added, so each pass starts the count afresh and the value left at the end
        // is that of one pass.
        kept_bytes = kept(*h);
        for (const auto& d : details) {
            auto g = decode_document<GameDetail>(d);
            if (!g) std::abort();
            kept_bytes += kept(*g);
        }
    };
    const auto tree_pass = [&] {
        // parse throws on malformed text. Summing the sizes and testing the sum keeps the results
        // in use.
        std::size_t n = nlohmann::json::parse(history).size();
        for (const auto& d : details) n += nlohmann::json::parse(d).size();
        if (n == 0) std::abort();
    };
    const auto dom_pass = [&] {
        std::size_t n = 0;
        const auto parse = [&](const std::string& text) {
            // A new document per text, so each parse also pays for building and freeing its
            // memory, as the other two passes do.
            rapidjson::Document doc;
            doc.Parse(text.data(), text.size());
            if (doc.HasParseError() || !doc.IsObject()) std::abort();
            n += doc.MemberCount();
        };
        parse(history);
        for (const auto& d : details) parse(d);
        if (n == 0) std::abort();
    };

    // One untimed run of each first, so one-time set-up costs land neither in the allocation
    // counts nor in the samples.
    typed_pass();
    tree_pass();
    dom_pass();
    const std::size_t a0 = g_allocations, b0 = g_allocated_bytes;
    typed_pass();
    const std::size_t typed_allocs = g_allocations - a0, typed_alloc_bytes = g_allocated_bytes - b0;
    const std::size_t a1 = g_allocations, b1 = g_allocated_bytes;
    tree_pass();
    const std::size_t tree_allocs = g_allocations - a1, tree_alloc_bytes = g_allocated_bytes - b1;

    const double mb = static_cast<double>(bytes) / 1e6;
    std::vector<double> typed_rate, dom_rate, tree_rate, over_dom, over_tree;
    for (int r = 0; r < rounds; ++r) {
        double typed = 0, dom = 0, tree = 0;
        // A sample is a few passes, long enough for the clock and short enough to pair well.
        const auto sample = [](auto& pass) {
            return seconds([&] {
                       for (int i = 0; i < kPassesPerSample; ++i) pass();
                   }) /
                   kPassesPerSample;
        };
        // Round 0 runs typed, DOM, tree; round 1 DOM, tree, typed; round 2 tree, typed, DOM. Since
        // k covers 0 to 2, each is sampled exactly once a round.
        for (int k = 0; k < 3; ++k) switch ((r + k) % 3) {
                case 0: typed = sample(typed_pass); break;
                case 1: dom = sample(dom_pass); break;
                default: tree = sample(tree_pass); break;
            }
        typed_rate.push_back(mb / typed);
        dom_rate.push_back(mb / dom);
        tree_rate.push_back(mb / tree);
        // Time over time equals rate over rate, as the input is the same: 2 ms typed against 5 ms
        // for the DOM gives 2.5x. Values above 1 mean the typed decode is faster.
        over_dom.push_back(dom / typed);
        over_tree.push_back(tree / typed);
    }

    fmt::print("input: 1 history of 20 games + 20 game details, {:.2f} MB; {} rounds, the three in turn\n", mb, rounds);
    fmt::print("{:<44}{:>9}{:>9}{:>9}\n", "figure", "min", "median", "max");
    const auto row = [](std::string_view name, const Spread& s, std::string_view unit) {
        fmt::print("{:<44}{:>9.2f}{:>9.2f}{:>9.2f}  {}\n", name, s.min, s.median, s.max, unit);
    };
    // Each row is sorted on its own, so the median ratio need not equal the quotient of the median
    // rates.
    row("decode_document (typed records)", spread(typed_rate), "MB/s");
    row("rapidjson::Document::Parse (DOM)", spread(dom_rate), "MB/s");
    row("nlohmann::json::parse (tree)", spread(tree_rate), "MB/s");
    row("ratio typed / RapidJSON DOM, same round", spread(over_dom), "x");
    row("ratio typed / nlohmann, same round", spread(over_tree), "x (target at least 3x)");
    fmt::print("allocations per pass: typed {} ({:.2f} MB), nlohmann {} ({:.2f} MB)\n", typed_allocs,
               typed_alloc_bytes / 1e6, tree_allocs, tree_alloc_bytes / 1e6);
    fmt::print("typed decode keeps {:.2f} MB in records; it allocates {:.2f}x that, {:.2f}x the input\n",
               kept_bytes / 1e6, static_cast<double>(typed_alloc_bytes) / static_cast<double>(kept_bytes),
               static_cast<double>(typed_alloc_bytes) / static_cast<double>(bytes));
    return 0;
}
