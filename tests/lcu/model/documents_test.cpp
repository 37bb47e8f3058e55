// Whole documents as the game client sends them: our own fixtures, written to look
// like the client's answers, and documents captured from real clients by others.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "lcu/model/decode_case.h"
#include "lcu/model/records.h"

namespace kestrune::lcu::model {
namespace {

namespace fs = std::filesystem;
using testing::decode_ok;

// Reads JSON fixtures from disk, decodes each as a given record type and checks chosen fields,
// list sizes or the text it encodes back to. Single files go through decode_file, and whole
// folders through decode_folder, which calls it for each matching file and returns a count. A
// failed decode is recorded but does not stop the test, and an empty record comes back, so sizes
// are often asserted before elements are indexed. The roots hang off KESTRUNE_SOURCE_DIR, so the
// working directory does not matter.
const fs::path kOwn = fs::path(KESTRUNE_SOURCE_DIR) / "tests/fixtures/lcu";
const fs::path kCaptured = fs::path(KESTRUNE_SOURCE_DIR) / "tests/fixtures/captured/lcu";
const fs::path kMoreCaptured = fs::path(KESTRUNE_SOURCE_DIR) / "tests/fixtures/captured/lcu-more";

// Captures published without a licence stay out of the repository; a developer who keeps
// them elsewhere names their folder to run the check that needs them.
fs::path unlicensed_captures() {
    const char* dir = std::getenv("KESTRUNE_TEST_MORE_CAPTURES");
    // An unset and an empty variable both give an empty path, which the caller takes as the sign
    // to skip. The null check must come first, since a path cannot be built from a null pointer.
    return dir && *dir ? fs::path(dir) : fs::path();
}

// Binary mode keeps line endings as stored. A file that cannot be opened is recorded as a failure
// and read as empty text, which then fails to decode as well. ASSERT is not possible here because
// it needs a function returning void.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

template <class T>
T decode_file(const fs::path& path) {
    // Adds the path to failures raised until the function returns. decode_ok prints the document
    // but does not know which file it came from.
    SCOPED_TRACE(path.string());
    return decode_ok<T>(read(path));
}

// Every file of a folder decodes as T, but those whose name starts with one of
// `except`; returns how many did.
template <class T>
std::size_t decode_folder(const fs::path& folder, std::initializer_list<std::string_view> except = {}) {
    // Counts the files handed to decode_file. One that fails to decode is still counted, and its
    // failure is recorded separately. Subfolders are not entered, and a missing folder throws,
    // which fails the test.
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json") continue;
        // The exceptions are matched against the start of the file name, not the whole path.
        if (std::any_of(except.begin(), except.end(), [&](std::string_view e) { return name.starts_with(e); }))
            continue;
        decode_file<T>(entry.path());
        ++n;
    }
    return n;
}

TEST(OwnDocuments, SummonerEncodesExactlyItsFiveKeys) {
    const auto s = decode_file<Summoner>(kOwn / "summoner/current.json");
    // The whole text is compared, so key order, the absence of spaces and the dropping of any
    // other key the client sent are all fixed here.
    EXPECT_EQ(encode_record(s), R"({"gameName":"雪落无声","tagLine":"61024","summonerLevel":287,"profileIconId":5367,)"
                                R"("puuid":"6c1d2f0e-8a7b-5c3d-9e4f-0a1b2c3d4e5f"})");
}

TEST(OwnDocuments, RankedStatsKeepOnlyTheTwoQueues) {
    const auto rank = decode_file<Rank>(kOwn / "ranked-stats/two-ranked-queues.json");
    EXPECT_EQ(rank.queue_map.ranked_solo_5x5.tier, "EMERALD");
    EXPECT_EQ(rank.queue_map.ranked_solo_5x5.league_points, 63);
    EXPECT_EQ(rank.queue_map.ranked_flex_sr.wins, 9);
    const std::string encoded = encode_record(rank);
    EXPECT_EQ(encoded.find("RANKED_TFT"), std::string::npos);
    // Defaulted texts are written even when empty: queueTypeCn and tierCn appear as "" in their
    // declared places.
    EXPECT_NE(encoded.find(R"("queueType":"RANKED_FLEX_SR","queueTypeCn":"","division":"I","tier":"GOLD","tierCn":"")"),
              std::string::npos);
}

TEST(OwnDocuments, HistoryWithDetailsGetsItsOwnTeamShares) {
    auto history = decode_file<MatchHistory>(kOwn / "match-history/window-0-2.json");
    // The games are indexed below, so a wrong size must end the test here.
    ASSERT_EQ(history.games.games.size(), 3u);
    EXPECT_TRUE(decode_file<MatchHistory>(kOwn / "match-history/empty-window.json").games.games.empty());
    const auto detail = decode_file<GameDetail>(kOwn / "game/ranked-solo.json");
    ASSERT_EQ(detail.participants.size(), 10u);
    ASSERT_EQ(detail.participant_identities.size(), 10u);
    EXPECT_EQ(decode_file<GameDetail>(kOwn / "game/aram.json").participants.size(), 10u);

    // A reference, not a copy: the detail has to be attached inside history for the next call to
    // see it.
    Game& first = history.games.games[0];
    ASSERT_EQ(first.participants.size(), 1u);
    // Must come before the shares are filled in. The history entry lists one participant, while
    // the detail has all ten, from which a team's totals can be summed.
    first.game_detail = detail;
    fill_team_share_rates(history);
    // The player's gold, damage, damage taken and healing are each a fifth of the team's.
    const Stats& s = first.participants[0].stats;
    // Rates are whole percentages, so one fifth of the team's gold gives 20.
    EXPECT_EQ(s.gold_earned_rate, 20);
    EXPECT_EQ(s.damage_dealt_to_champions_rate, 20);
    EXPECT_EQ(s.damage_taken_rate, 20);
    EXPECT_EQ(s.heal_rate, 20);
    // No detail was attached to the second game, so its rate stays 0.
    EXPECT_EQ(history.games.games[1].participants[0].stats.gold_earned_rate, 0);

    const std::string encoded = encode_record(history);
    // rfind with start position 0 can match only at the beginning, so this checks how the text
    // starts.
    EXPECT_EQ(encoded.rfind(R"({"platformId":"HN10","begIndex":0,"endIndex":0,"games":{"games":[{"mvp":"",)", 0), 0u);
    // The fragment ends with a closing brace, which pins the rates as the last keys of their
    // object.
    EXPECT_NE(encoded.find(R"("groupRate":0,"goldEarnedRate":20,"damageDealtToChampionsRate":20,)"
                           R"("damageTakenRate":20,"healRate":20})"),
              std::string::npos);
    EXPECT_EQ(encoded.find("timeline"), std::string::npos);
    // The round trip must give an equal history with the attached detail and the computed rates in
    // place.
    EXPECT_EQ(decode_ok<MatchHistory>(encoded), history);
}

TEST(OwnDocuments, SessionsDecode) {
    const auto session = decode_file<Session>(kOwn / "gameflow-session/in-progress-aram.json");
    EXPECT_EQ(session.game_data.queue, (Queue{"ARAM_UNRANKED_5x5", 450}));
    EXPECT_EQ(session.game_data.team_two.size(), 5u);
    // The phase is a bare JSON string, so it decodes straight into std::string.
    EXPECT_EQ(decode_file<std::string>(kOwn / "gameflow-phase/champ-select.json"), "ChampSelect");

    const auto select = decode_file<SelectSession>(kOwn / "champ-select/ban-pick.json");
    EXPECT_EQ(select.local_player_cell_id, 1);
    ASSERT_EQ(select.actions.size(), 3u);
    // The actions are a list of lists, and this is the second action of the first group. The
    // braces fill members by position, so reordering the fields of Action changes what is
    // compared.
    EXPECT_EQ(select.actions[0][1], (Action{1, 2, 0, false, true, true, "ban"}));
    EXPECT_EQ(select.my_team[1], (OnePlayer{0, "00000001-aaaa-5bbb-8ccc-000000000001"}));
    EXPECT_EQ(select.timer.adjusted_time_left_in_phase, 26741.0);
}

TEST(OwnDocuments, LobbyDecodes) {
    const auto lobby = decode_file<Lobby>(kOwn / "lobby/ranked-duo.json");
    ASSERT_EQ(lobby.members.size(), 2u);
    EXPECT_TRUE(lobby.members[0].is_leader);
    EXPECT_EQ(lobby.members[1].puuid, "00000002-aaaa-5bbb-8ccc-000000000002");
    EXPECT_EQ(lobby.members[0].player_slots.size(), 1u);
    EXPECT_FALSE(lobby.game_config.is_custom);
    // The value is checked only for being a JSON array, and its contents are left open.
    EXPECT_TRUE(lobby.restrictions.is_array());
}

TEST(OwnDocuments, GameDataListsDecode) {
    const auto items = decode_file<std::vector<Item>>(kOwn / "game-data/items.json");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].id, 3031);
    EXPECT_EQ(items[2].id, 223031);
    const auto champions = decode_file<std::vector<Champion>>(kOwn / "game-data/champion-summary.json");
    ASSERT_EQ(champions.size(), 3u);
    // An id may be negative, so the type has to stay signed.
    EXPECT_EQ(champions[0].id, -1);
    EXPECT_EQ(champions[2], (Champion{157, "疾风剑豪", "亚索", "Yasuo", "Y2hhbXBpb246MTU3",
                                      "/lol-game-data/assets/v1/champion-icons/157.png"}));
    const auto spells = decode_file<std::vector<Spell>>(kOwn / "game-data/summoner-spells.json");
    EXPECT_EQ(spells.size(), 2u);
}

TEST(CapturedDocuments, EveryOneDecodes) {
    // Requiring more than zero keeps an empty folder from passing unnoticed.
    EXPECT_GT(decode_folder<GameDetail>(kCaptured / "game"), 0u);
    EXPECT_GT(decode_folder<MatchHistory>(kCaptured / "match-history"), 0u);
    EXPECT_GT(decode_folder<Rank>(kCaptured / "ranked-stats"), 0u);

    const auto history = decode_file<MatchHistory>(kCaptured / "match-history/window-0-49.json");
    EXPECT_EQ(history.games.games.size(), 50u);
    for (const Game& game : history.games.games) {
        EXPECT_EQ(game.participants.size(), 1u);
        EXPECT_EQ(game.participant_identities.size(), 1u);
    }
    const auto detail = decode_file<GameDetail>(kCaptured / "game/queue-420.json");
    EXPECT_EQ(detail.end_of_game_result, "GameComplete");
    EXPECT_EQ(detail.participants.size(), 10u);
    // This id is above 2147483647, the largest 32-bit signed value, so it decodes only into a
    // 64-bit field.
    EXPECT_EQ(detail.participant_identities[0].player.summoner_id, 17299478982);
}

TEST(CapturedDocuments, GamesFromOtherQueuesDecode) {
    // The count is exact, so adding or removing a fixture in this folder means changing it here.
    EXPECT_EQ(decode_folder<GameDetail>(kMoreCaptured / "game"), 9u);
}

TEST(CapturedDocuments, UnlicensedCapturesDecode) {
    const fs::path more = unlicensed_captures();
    // GTEST_SKIP returns from the test, so the folder reads below never run on an empty path.
    if (more.empty()) GTEST_SKIP() << "KESTRUNE_TEST_MORE_CAPTURES names no folder of captures";
    // Left out: the 2020 captures (jeff99955), which lack keys that current clients send,
    // the stringified booleans, and a trimmed champion summary without "description".
    EXPECT_EQ(decode_folder<Summoner>(more / "summoner-current"), 2u);
    EXPECT_EQ(decode_folder<Session>(more / "gameflow-session"), 3u);
    EXPECT_EQ(decode_folder<std::string>(more / "gameflow-phase"), 3u);
    EXPECT_EQ(decode_folder<SelectSession>(more / "champ-select", {"jeff99955"}), 11u);
    EXPECT_EQ(decode_folder<std::vector<Spell>>(more / "game-data-summoner-spells"), 1u);
}

TEST(OwnDocuments, StringifiedBooleansAreRefused) {
    // Calls decode_document directly, because decode_ok would record the expected refusal as a
    // failure.
    const auto decoded = decode_document<GameDetail>(read(kOwn / "refused/aram-bools-stringified.json"));
    ASSERT_FALSE(decoded.has_value());
    // Only the start of the message is compared, which leaves the position in this large document
    // open.
    EXPECT_EQ(decoded.error().rfind("invalid type: string \"True\", expected a boolean at line ", 0), 0u)
        << decoded.error();
}

}  // namespace
}  // namespace kestrune::lcu::model
