/*
 * Checks how a player's recent games become tags, averages, team shares, friends and rivals. The
 * first tests run get_user_tag_by_puuid over a FixtureClient: it fetches one window, fills in the
 * details, computes the statistics and then looks up the summoners of those who qualify, while the
 * client logs the requests. Later tests feed hand-made histories straight to build_user_tag and
 * the functions beneath it. Two rules explain most expected numbers: sums and game counts are
 * often started at 1 to avoid dividing by zero, and results are cut off, not rounded.
 */
#include "analysis/user_tag/player_tag.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/by_name.h"
#include "analysis/user_tag/default_tag_configs.h"
#include "analysis/user_tag/games.h"
#include "analysis/user_tag/recent_stats.h"
#include "core/log.h"
#include "core/record/codec.h"
#include "support/log_capture.h"

// Test games name only the fields that matter to them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace kestrune;
using namespace kestrune::analysis::user_tag;
using namespace kestrune::analysis::user_tag::testing;
using lcu::model::Game;
using lcu::model::GameDetail;
using lcu::model::MatchHistory;
using lcu::model::Summoner;
using Json = nlohmann::ordered_json;

namespace {

// A file that cannot be opened gives an empty string here, so the failure shows up when the text
// is decoded or parsed.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KESTRUNE_SOURCE_DIR "/tests/analysis/user_tag/fixtures/") + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The fixture: seven games of "p-me" (the last without its own participant entry) with
// their details. Met in them: "p-duo" 4 times and "p-pal" 3 times, always on p-me's side;
// "p-ghost" 3 times on p-me's side, whose look-up fails; "p-foe" 3 times, once with p-me
// (a loss) and twice against (a loss and a win); "p-twice" twice against; a bot without
// puuid; "p-orphan", an identity without a participant entry.
struct FixtureClient {
    MatchHistory history;
    // Keyed by game id, as the details are stored apart from the history and joined on request.
    std::map<std::int64_t, GameDetail> details;
    std::vector<std::string> history_calls;
    // Holds puuids as they are and names behind "name ", so both kinds of look-up can be compared
    // in one ordered list.
    std::vector<std::string> looked_up;
    // A non-empty text here or in `detail_error` makes that request fail with it.
    std::string history_error;
    std::string detail_error;

    FixtureClient() {
        auto decoded = record::decode_document<MatchHistory>(fixture("player-history.json"));
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed decode is
        // reported and the value is then skipped.
        EXPECT_TRUE(decoded.has_value()) << decoded.error();
        if (decoded) history = std::move(*decoded);
        for (const auto& game : Json::parse(fixture("player-games.json"))) {
            // Each game is written back to text so that it passes through the same decoder as a
            // client document. The key is read from the raw JSON instead.
            auto detail = record::decode_document<GameDetail>(game.dump());
            EXPECT_TRUE(detail.has_value()) << detail.error();
            if (detail) details[game["gameId"].get<std::int64_t>()] = std::move(*detail);
        }
    }

    // The functions point back at this client, which must outlive them, but they own a copy of the
    // rules.
    analysis::Sources sources(std::vector<TagConfig> rules) {
        return analysis::Sources{
            .fetch_summoner_by_puuid = [this](const std::string& puuid) -> Result<Summoner> {
                looked_up.push_back(puuid);
                if (puuid == "p-ghost") return fail("请求失败或认证失效");
                return Summoner{.game_name = "name of " + puuid,
                                .tag_line = "1",
                                .summoner_level = 30,
                                .profile_icon_id = 7,
                                .puuid = puuid};
            },
            .fetch_summoner_by_name = [this](const std::string& name) -> Result<Summoner> {
                looked_up.push_back("name " + name);
                if (name != "Kestrel#1001") return fail("请求失败或认证失效");
                return Summoner{.game_name = "Kestrel",
                                .tag_line = "1001",
                                .summoner_level = 30,
                                .profile_icon_id = 7,
                                .puuid = "p-me"};
            },
            .fetch_match_history = [this](const std::string& puuid, std::int32_t beg,
                                          std::int32_t end) -> Result<MatchHistory> {
                // Logged before the error check, so a failed request counts as a call too.
                history_calls.push_back(puuid + " " + std::to_string(beg) + " " + std::to_string(end));
                if (!history_error.empty()) return fail(history_error);
                // Returns a copy, so filling the details later leaves the client's own history
                // without them.
                return history;
            },
            .fill_game_details = [this](MatchHistory& h) -> Result<void> {
                if (!detail_error.empty()) return fail(detail_error);
                for (auto& game : h.games.games) {
                    auto it = details.find(game.game_id);
                    // One missing detail fails the whole step, so the fixture needs a detail for
                    // each game in the history, even the one without an own entry.
                    if (it == details.end()) return fail("no detail");
                    game.game_detail = it->second;
                }
                return ok();
            },
            .load_tag_configs = [rules] { return rules; },
        };
    }
};

// The built-in rules plus one scoped to solo/duo that names the ranked streak.
std::vector<TagConfig> fixture_rules() {
    auto rules = default_tag_configs();
    // The scope and the condition differ on purpose: the rule applies when solo/duo is selected,
    // yet its streak runs over queues 420 and 440. In the name, {N} becomes the streak's length as
    // a Chinese numeral, so a streak of 1 reads 近期一连胜.
    rules.push_back(TagConfig{.id = "c1",
                              .name = "近期{N}连胜",
                              .desc = "最近赢了",
                              .good = true,
                              .enabled = true,
                              .scope = TagScope::mode({420}),
                              .triggers = {{WinStreak{{1, QueueIds{420, 440}, std::nullopt}}}},
                              .is_default = false});
    return rules;
}

std::vector<std::string> tag_names(const UserTag& tag) {
    std::vector<std::string> out;
    for (const auto& t : tag.tag) out.push_back(t.tag_name);
    return out;
}

std::vector<std::string> puuids_of(const std::vector<RelatedSummoner>& related) {
    std::vector<std::string> out;
    for (const auto& r : related) out.push_back(r.summoner.puuid);
    return out;
}

}  // namespace

TEST(PlayerTag, FixtureHistoryInSoloDuo) {
    FixtureClient client;
    const auto result = get_user_tag_by_puuid(client.sources(fixture_rules()), "p-me", 420);
    ASSERT_TRUE(result.has_value()) << result.error();
    // One request is enough. The end index is inclusive, so the window covers 20 games.
    EXPECT_EQ(client.history_calls, (std::vector<std::string>{"p-me 0 19"}));

    // Ranked streak: game 0 won, game 1 lost, so 一; Smolder in 5 ranked games.
    EXPECT_EQ(tag_names(*result), (std::vector<std::string>{"小火龙", "近期一连胜"}));
    EXPECT_FALSE(result->tag[0].good);
    EXPECT_EQ(result->tag[0].tag_desc, "该玩家使用上述英雄比例较高");

    const auto& r = result->recent_data;
    // Solo/duo games 0, 1, 3, 5 (game 6 has no own entry): 21/16/14 over 4 + 1 games,
    // deaths starting at 1; kda (21 + 14) / 17 = 2.05.
    EXPECT_EQ(r.kills, 4.2);
    EXPECT_EQ(r.deaths, 3.4);
    EXPECT_EQ(r.assists, 2.8);
    // 35 / 17 is 2.058..., which would round to 2.1; the expected 2.0 shows that the second
    // decimal is dropped.
    EXPECT_EQ(r.kda, 2.0);
    EXPECT_EQ(r.select_mode, 420);
    EXPECT_EQ(r.select_mode_cn, "单双排");
    EXPECT_EQ(r.select_wins, 2);
    EXPECT_EQ(r.select_losses, 2);
    // Own: kills + assists 35, gold 36000, damage 67000; sides (from 1): kills 46,
    // gold 92001, damage 142001; 5 games counted (game 6 included) + 1.
    EXPECT_EQ(r.group_rate, 76);
    // 36000 / 6. The divisor is not the 5 used for kills, because the game without an own entry
    // counts here.
    EXPECT_EQ(r.average_gold, 6000);
    EXPECT_EQ(r.gold_rate, 39);
    // 67000 / 6 is 11166.67, and the fraction is dropped.
    EXPECT_EQ(r.average_damage_dealt_to_champions, 11166);
    EXPECT_EQ(r.damage_dealt_to_champions_rate, 47);

    // Friends: p-duo 3-1, p-pal 2-1; p-ghost dropped by its failed look-up.
    const auto& f = r.friend_and_dispute;
    EXPECT_EQ(puuids_of(f.friends_summoner), (std::vector<std::string>{"p-duo", "p-pal"}));
    EXPECT_EQ(f.friends_summoner[0].wins, 3);
    EXPECT_EQ(f.friends_summoner[0].losses, 1);
    EXPECT_EQ(f.friends_summoner[0].win_rate, 75);
    EXPECT_EQ(f.friends_summoner[1].win_rate, 66);
    // The rate pools the games of both friends and does not average their percentages, since 75
    // and 66 would give 70.
    EXPECT_EQ(f.friends_rate, 71);  // 5 of 7
    // Rival: p-foe, counted only where it played against p-me (a loss and a win).
    ASSERT_EQ(puuids_of(f.dispute_summoner), (std::vector<std::string>{"p-foe"}));
    const auto& foe = f.dispute_summoner[0];
    // Wins and losses are the rival's own results, so a win here is a loss for p-me. Counting the
    // same-side loss as well would give 1 of 3, or 33 percent.
    EXPECT_EQ(foe.wins, 1);
    EXPECT_EQ(foe.losses, 1);
    EXPECT_EQ(foe.win_rate, 50);
    EXPECT_EQ(f.dispute_rate, 50);
    ASSERT_EQ(foe.one_game_player.size(), 3u);  // its same-side game included
    // `index` is the game's position in the history, and the names come from the game's identity
    // entry. The summoner's name comes from the look-up instead, so the two can differ.
    EXPECT_EQ(foe.one_game_player[0], (OneGamePlayer{.index = 1,
                                                     .game_id = 1001,
                                                     .puuid = "p-foe",
                                                     .game_created_at = "2026-05-06T19:20:00.000Z",
                                                     .is_my_team = true,
                                                     .game_name = "OldFoe",
                                                     .tag_line = "6606",
                                                     .champion_id = 238,
                                                     .champion_key = "champion_238",
                                                     .kills = 4,
                                                     .deaths = 4,
                                                     .assists = 2,
                                                     .win = false,
                                                     .queue_id_cn = "单双排"}));
    EXPECT_EQ(foe.summoner.game_name, "name of p-foe");
    // Friends are looked up before rivals. p-twice is absent because two games are too few to
    // qualify, and the players met once are absent for the same reason.
    EXPECT_EQ(client.looked_up, (std::vector<std::string>{"p-duo", "p-pal", "p-ghost", "p-foe"}));

    // Everyone met, in the order first met; no bot, no identity without an entry.
    ASSERT_TRUE(r.one_game_players_map.has_value());
    std::vector<std::string> met;
    std::vector<std::size_t> counts;
    for (const auto& entry : *r.one_game_players_map) {
        met.push_back(entry.puuid);
        counts.push_back(entry.games.size());
    }
    EXPECT_EQ(met, (std::vector<std::string>{"p-me", "p-duo", "p-pal", "p-twice", "p-ghost", "p-foe", "x-d", "x-a",
                                             "x-b", "x-c"}));
    // The list includes p-me with 6 of the 7 games: the last one has no own entry, so no side can
    // be told and it is skipped.
    EXPECT_EQ(counts, (std::vector<std::size_t>{6, 4, 3, 2, 3, 3, 1, 1, 1, 1}));
    const auto& pal = (*r.one_game_players_map)[2].games;
    // The queue name belongs to the game itself, not to the selected mode, which is solo/duo here.
    EXPECT_EQ(pal[1].queue_id_cn, "灵活排");
    EXPECT_EQ(pal[2].queue_id_cn, "大乱斗");
    // The third meeting with p-pal was in the fifth game, so the index is 4 and not 2.
    EXPECT_EQ(pal[2].index, 4);
}

TEST(PlayerTag, FixtureHistoryInEveryMode) {
    FixtureClient client;
    // Mode 0 selects games from all queues.
    const auto result = get_user_tag_by_puuid(client.sources(fixture_rules()), "p-me", 0);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(tag_names(*result), (std::vector<std::string>{"小火龙"}));  // the scoped rule is out
    const auto& r = result->recent_data;
    // All six games with an own entry: 34/28/42 over 7, deaths from 1: kda 76 / 29 = 2.62.
    EXPECT_EQ(r.kills, 4.8);
    EXPECT_EQ(r.deaths, 4.1);
    EXPECT_EQ(r.assists, 6.0);
    EXPECT_EQ(r.kda, 2.6);
    // Mode 0 has a name of its own, unlike a mode number that is not known, which gives 未知模式.
    EXPECT_EQ(r.select_mode_cn, "其他");
    EXPECT_EQ(r.select_wins, 3);
    EXPECT_EQ(r.select_losses, 3);
    // 76 / 77 kills, 56000 / 8 and / 146501 gold, 117000 / 8 and / 252001 damage.
    EXPECT_EQ(r.group_rate, 98);
    // Seven games plus one make the divisor 8, the game without an own entry included.
    EXPECT_EQ(r.average_gold, 7000);
    EXPECT_EQ(r.gold_rate, 38);
    EXPECT_EQ(r.average_damage_dealt_to_champions, 14625);
    EXPECT_EQ(r.damage_dealt_to_champions_rate, 46);
    // The same 71 as with solo/duo selected, because friends are counted over all games whatever
    // the mode.
    EXPECT_EQ(r.friend_and_dispute.friends_rate, 71);
}

TEST(PlayerTag, ModeWithoutGames) {
    FixtureClient client;
    const auto result = get_user_tag_by_puuid(client.sources(fixture_rules()), "p-me", 1234);
    ASSERT_TRUE(result.has_value()) << result.error();
    const auto& r = result->recent_data;
    EXPECT_EQ(r.select_mode_cn, "未知模式");
    EXPECT_EQ(r.kills, 0.0);
    // Both the sum and the divisor start at 1, so no games give 1 / 1. Kills and assists start at
    // 0 and give 0.
    EXPECT_EQ(r.deaths, 1.0);
    EXPECT_EQ(r.assists, 0.0);
    EXPECT_EQ(r.kda, 0.0);
    EXPECT_EQ(r.select_wins, 0);
    EXPECT_EQ(r.select_losses, 0);
    // With no matching game the shares stay at their defaults: the divisors that start at 1 do not
    // leak into the result.
    EXPECT_EQ(compute_team_share_stats(client.history, 1234), TeamShareStats{});
    EXPECT_EQ(r.group_rate + r.average_gold + r.gold_rate + r.average_damage_dealt_to_champions +
                  r.damage_dealt_to_champions_rate,
              0);
    // Tags, friends, rivals and the map still come from every game.
    EXPECT_EQ(tag_names(*result), (std::vector<std::string>{"小火龙"}));
    EXPECT_EQ(r.friend_and_dispute.friends_summoner.size(), 2u);
    EXPECT_EQ(r.one_game_players_map->size(), 10u);
}

TEST(PlayerTag, FetchFailuresEndWithTheirText) {
    {
        FixtureClient client;
        client.history_error = "没有找到战绩";
        const auto result = get_user_tag_by_puuid(client.sources(fixture_rules()), "p-me", 420);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "没有找到战绩");
        // The history failed first, so no related player could be known or looked up.
        EXPECT_TRUE(client.looked_up.empty());
    }
    {
        FixtureClient client;
        client.detail_error = "请求失败或认证失效";
        const auto result = get_user_tag_by_puuid(client.sources(fixture_rules()), "p-me", 420);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "请求失败或认证失效");
        EXPECT_TRUE(client.looked_up.empty());
    }
}

TEST(PlayerTag, LogsEachCallUnderItsTarget) {
    // Only the player tag's own target is let through, so the line proves its target too.
    log::set_filter("off,kestrune_app_lib::command::user_tag=info");
    test::LogCapture logs;
    FixtureClient client;
    // The failing history ends the call early, which also shows that the line is logged whether or
    // not the analysis succeeds.
    client.history_error = "没有找到战绩";
    EXPECT_FALSE(get_user_tag_by_puuid(client.sources(fixture_rules()), "p-me", 420).has_value());
    // The lines are taken and the filter is put back before the first ASSERT, since a failed
    // ASSERT leaves the test at once and the narrow filter would stay on for later tests.
    const auto lines = logs.all();
    log::set_filter("info");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" INFO "), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("] get_user_tag_by_puuid: p-me, mode: 420\n")) << lines[0];
}

TEST(PlayerTag, ByNameGivesTheSameTagAsByPuuid) {
    // Each path gets its own client, so the request logs do not mix.
    FixtureClient by_puuid;
    FixtureClient named;
    const auto a = get_user_tag_by_puuid(by_puuid.sources(fixture_rules()), "p-me", 420);
    // The analysis is a template argument. by_name puts the puuid it found in place of the name
    // and passes the mode on.
    const auto b = analysis::by_name<get_user_tag_by_puuid>(named.sources(fixture_rules()), "Kestrel#1001", 420);
    ASSERT_TRUE(a.has_value()) << a.error();
    ASSERT_TRUE(b.has_value()) << b.error();
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(named.history_calls, (std::vector<std::string>{"p-me 0 19"}));

    // A name the client does not know ends with the look-up's text, before any other request.
    FixtureClient unknown;
    const auto c = analysis::by_name<get_user_tag_by_puuid>(unknown.sources(fixture_rules()), "Nobody#0000", 420);
    ASSERT_FALSE(c.has_value());
    EXPECT_EQ(c.error(), "请求失败或认证失效");
    EXPECT_TRUE(unknown.history_calls.empty());
    EXPECT_EQ(unknown.looked_up, (std::vector<std::string>{"name Nobody#0000"}));
}

TEST(PlayerTag, EncodedKeysAndForms) {
    FixtureClient client;
    auto result = get_user_tag_by_puuid(client.sources(fixture_rules()), "p-me", 420);
    ASSERT_TRUE(result.has_value()) << result.error();
    // Json is the ordered variant, which keeps the keys as they were written; the default one
    // would sort them and hide a change of order.
    const Json json = Json::parse(record::encode_record(*result));
    std::vector<std::string> keys;
    for (auto it = json["recentData"].begin(); it != json["recentData"].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"kda", "kills", "deaths", "assists", "selectMode", "selectModeCn",
                                              "selectWins", "selectLosses", "groupRate", "averageGold", "goldRate",
                                              "averageDamageDealtToChampions", "damageDealtToChampionsRate",
                                              "friendAndDispute", "oneGamePlayersMap"}));
    EXPECT_EQ(json.begin().key(), "recentData");
    EXPECT_EQ(json["tag"].dump(), R"([{"good":false,"tagName":"小火龙","tagDesc":"该玩家使用上述英雄比例较高"},)"
                                  R"({"good":true,"tagName":"近期一连胜","tagDesc":"最近赢了"}])");
    // A whole number is still written with its decimal, so the field stays a floating-point value
    // in the JSON.
    EXPECT_EQ(json["recentData"]["kda"].dump(), "2.0");
    EXPECT_EQ(
        json["recentData"]["friendAndDispute"]["disputeSummoner"][0].dump(),
        R"({"winRate":50,"wins":1,"losses":1,)"
        R"("Summoner":{"gameName":"name of p-foe","tagLine":"1","summonerLevel":30,"profileIconId":7,"puuid":"p-foe"},)"
        R"("OneGamePlayer":[)"
        R"({"index":1,"gameId":1001,"puuid":"p-foe","gameCreatedAt":"2026-05-06T19:20:00.000Z","isMyTeam":true,)"
        R"("gameName":"OldFoe","tagLine":"6606","championId":238,"championKey":"champion_238","kills":4,)"
        R"("deaths":4,"assists":2,"win":false,"queueIdCn":"单双排"},)"
        R"({"index":3,"gameId":1003,"puuid":"p-foe","gameCreatedAt":"2026-05-05T20:00:00.000Z","isMyTeam":false,)"
        R"("gameName":"OldFoe","tagLine":"6606","championId":238,"championKey":"champion_238","kills":5,)"
        R"("deaths":2,"assists":6,"win":false,"queueIdCn":"单双排"},)"
        R"({"index":5,"gameId":1005,"puuid":"p-foe","gameCreatedAt":"2026-05-03T17:00:00.000Z","isMyTeam":false,)"
        R"("gameName":"OldFoe","tagLine":"6606","championId":238,"championKey":"champion_238","kills":11,)"
        R"("deaths":0,"assists":5,"win":true,"queueIdCn":"单双排"}]})");
    // The live analysis may drop the map; it is then written as null.
    result->recent_data.one_game_players_map.reset();
    EXPECT_TRUE(Json::parse(record::encode_record(*result))["recentData"]["oneGamePlayersMap"].is_null());
}

// ---- the statistics over small hand-made histories ------------------------------------------

namespace {

// A game of "me" (team 100) with a detail of "me" and the given others.
struct Other {
    // The defaults describe a team-mate who won without a kill, so {"two"} alone is a complete
    // entry.
    std::string puuid;
    bool same_side = true;
    bool win = true;
    std::int32_t kills = 0;
};

// The player's entry is stored in the game and repeated as the first entry of the detail, the way
// a filled-in history holds it. Others exist in the detail alone.
Game game_with(const G& me, const std::vector<Other>& others, std::int64_t id = 1) {
    Game game = make_game(me);
    game.game_id = id;
    // Pushes identity and participant together, because the two lists are paired by position.
    auto add = [&](const std::string& puuid, const lcu::model::Participant& p) {
        lcu::model::ParticipantIdentity identity;
        identity.player.puuid = puuid;
        game.game_detail.participant_identities.push_back(identity);
        game.game_detail.participants.push_back(p);
    };
    add("me", game.participants.front());
    for (const auto& o : others) {
        lcu::model::Participant p;
        // make_game puts the player on team 100, so the same side has to be 100 as well.
        p.team_id = o.same_side ? 100 : 200;
        p.champion_id = 901;
        p.stats.win = o.win;
        p.stats.kills = o.kills;
        add(o.puuid, p);
    }
    return game;
}

// A look-up that succeeds for any puuid, for tests where the summoner's other fields do not
// matter.
Result<Summoner> found(const std::string& puuid) { return Summoner{.puuid = puuid}; }

}  // namespace

TEST(RecentStats, TwentyGameAveragesDivideByTwentyOne) {
    // 100 kills, 39 deaths and 150 assists over 20 games.
    std::vector<G> games;
    // Deaths are 1 + 19 x 2 = 39, which the extra 1 turns into 40. Assists are 10 x 8 + 10 x 7 =
    // 150.
    for (int i = 0; i < 20; ++i) games.push_back({.kills = 5, .deaths = i == 0 ? 1 : 2, .assists = i < 10 ? 8 : 7});
    // No rules are passed, so no tag can come out whatever the statistics are.
    const auto tag = build_user_tag(make_history(games), "me", 420, {}, found);
    EXPECT_EQ(tag.recent_data.kills, 4.7);    // 100 / 21 = 4.76
    EXPECT_EQ(tag.recent_data.deaths, 1.9);   // 40 / 21
    EXPECT_EQ(tag.recent_data.assists, 7.1);  // 150 / 21 = 7.14
    EXPECT_EQ(tag.recent_data.kda, 6.2);      // 250 / 40 = 6.25
    EXPECT_TRUE(tag.tag.empty());
}

TEST(RecentStats, SelectedModeCountsOnlyItsGames) {
    const auto history = make_history(join(
        join(repeat(3, G{.queue = 420, .win = true, .kills = 6}), repeat(2, G{.queue = 420, .win = false, .kills = 6})),
        repeat(15, G{.queue = 450, .win = true, .kills = 100})));
    EXPECT_EQ(count_wins_losses(history, 420), (WinsLosses{3, 2}));
    // With mode 0 the 15 wins in queue 450 join the 3 in queue 420.
    EXPECT_EQ(count_wins_losses(history, 0), (WinsLosses{18, 2}));
    // The 100 kills of each game in the other queue would raise this average far above 5 if they
    // leaked in.
    EXPECT_EQ(average_kda(history, 420).kills, 5.0);  // 30 / 6
    EXPECT_EQ(count_wins_losses(make_history({}), 0), (WinsLosses{0, 0}));
    const auto none = average_kda(make_history({}), 0);
    EXPECT_EQ(none.kills, 0.0);
    EXPECT_EQ(none.deaths, 1.0);
    EXPECT_EQ(none.assists, 0.0);
}

TEST(RecentStats, KillParticipationAgainstTheSidePlusOne) {
    // 7 kills and 5 assists; the side made 30 kills with the player's 7.
    MatchHistory history;
    history.games.games.push_back(
        game_with({.kills = 7, .assists = 5}, {{"a", true, true, 13}, {"b", true, true, 10}, {"c", false, false, 40}}));
    // The side's sum is 1 + 7 + 13 + 10 = 31, and the opponent's 40 kills stay out of it. 12 / 31
    // is 38.7 percent, cut to 38.
    EXPECT_EQ(compute_team_share_stats(history, 0).group_rate, 38);  // 12 / 31
}

TEST(RecentStats, GamesWithoutAnOwnEntryNeitherFailNorStop) {
    MatchHistory history;
    history.games.games.push_back(game_without_player());
    // Three participants against two identities: pairing by position has to cope with lists of
    // unequal length.
    history.games.games.back().game_detail.participants.resize(3);
    history.games.games.back().game_detail.participant_identities.resize(2);
    history.games.games.back().game_detail.participant_identities[0].player.puuid = "x";
    history.games.games.push_back(make_game({.win = true, .kills = 2}));
    EXPECT_EQ(count_wins_losses(history, 0), (WinsLosses{1, 0}));
    // Unlike the gold average below, this one leaves out the game without an own entry, so the
    // divisor is 2 and not 3.
    EXPECT_EQ(average_kda(history, 0).kills, 1.0);  // 2 / (1 + 1)
    // The empty game still counts as a game for the averages: 3 = 1 + 2 games.
    history.games.games.back().participants.front().stats.gold_earned = 900;
    EXPECT_EQ(compute_team_share_stats(history, 0).average_gold, 300);
    const auto map = build_one_game_players_map(history);
    EXPECT_TRUE(map.empty());  // the second game has no detail, the first no side
}

TEST(RecentStats, LargeStatisticsDoNotOverflow) {
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    G big{.kills = max, .deaths = max, .assists = max};
    MatchHistory history;
    for (int i = 0; i < 4; ++i) {
        auto game = game_with(big, {{"a", true, true, max}});
        game.participants.front().stats.gold_earned = max;
        game.participants.front().stats.total_damage_dealt_to_champions = max;
        // Side totals come from the detail, which game_with filled before gold and damage were
        // set, so the own entry is copied there again.
        game.game_detail.participants.front() = game.participants.front();
        history.games.games.push_back(game);
    }
    const auto shares = compute_team_share_stats(history, 0);
    // The expected value is computed in floating point because four times the 32-bit maximum does
    // not fit in 32 bits.
    EXPECT_EQ(shares.average_gold, static_cast<std::int32_t>(4.0 * max / 5));
    // The player holds all of the side's gold, and still the 1 added to the side keeps the share
    // just below 100, so it is cut to 99.
    EXPECT_EQ(shares.gold_rate, 99);
    EXPECT_EQ(shares.group_rate, 99);  // 8 max / (8 max + 1)
    const auto tag = build_user_tag(history, "me", 0, default_tag_configs(), found);
    // 4 max / 5 is the average, and multiplying by 10 before the cut keeps one decimal.
    EXPECT_EQ(tag.recent_data.kills, std::trunc(4.0 * max / 5 * 10) / 10);
}

TEST(FriendsAndRivals, WhoQualifiesAndWhatIsCounted) {
    MatchHistory history;
    // "two" in 2 games, "friend" in 3 on the side, "rival" in 3 with one against.
    history.games.games.push_back(game_with({.win = true}, {{"two"}, {"friend", true, true}, {"rival", true, true}}));
    history.games.games.push_back(
        game_with({.win = false}, {{"two"}, {"friend", true, false}, {"rival", false, true}}));
    // The three games share the default id 1 and still count as three, so meetings are counted by
    // game entry and not by id.
    history.games.games.push_back(game_with({.win = true}, {{"friend", true, true}, {"rival", true, true}}));
    const auto tag = build_user_tag(history, "me", 0, {}, found);
    const auto& f = tag.recent_data.friend_and_dispute;
    // Two games are too few for "two". "rival" was on the player's side twice, but the one game
    // against keeps it out of the friends.
    ASSERT_EQ(puuids_of(f.friends_summoner), (std::vector<std::string>{"friend"}));
    EXPECT_EQ(f.friends_summoner[0].wins, 2);
    EXPECT_EQ(f.friends_summoner[0].losses, 1);
    ASSERT_EQ(puuids_of(f.dispute_summoner), (std::vector<std::string>{"rival"}));
    EXPECT_EQ(f.dispute_summoner[0].wins, 1);  // only the game against
    EXPECT_EQ(f.dispute_summoner[0].losses, 0);
    EXPECT_EQ(f.dispute_summoner[0].win_rate, 100);
    EXPECT_EQ(f.dispute_summoner[0].one_game_player.size(), 3u);
    // 2 wins in 3 games is 66.7 percent, cut to 66.
    EXPECT_EQ(f.friends_rate, 66);
    EXPECT_EQ(f.dispute_rate, 100);
}

TEST(FriendsAndRivals, BotsAreNoPlayerAndAreNeverLookedUp) {
    // Co-op games: every bot carries the same all-zero puuid, on both sides.
    const std::string bot(lcu::model::kBotPuuid);
    MatchHistory history;
    // Three games on both sides would be enough to make the bot a rival, so it would be looked up
    // if it counted as a player.
    for (std::int64_t id = 1; id <= 3; ++id)
        history.games.games.push_back(game_with({.queue = 890, .win = true},
                                                {{bot, true, true}, {bot, false, false}, {"friend", true, true}}, id));
    const auto map = build_one_game_players_map(history);
    for (const auto& entry : map) EXPECT_NE(entry.puuid, bot);
    EXPECT_EQ(map.size(), 2u);  // the player and the friend

    std::vector<std::string> looked_up;
    const auto tag = build_user_tag(history, "me", 0, {}, [&](const std::string& puuid) -> Result<Summoner> {
        looked_up.push_back(puuid);
        return Summoner{.puuid = puuid};
    });
    // The player's own puuid is not looked up here either; the single request is for the friend.
    EXPECT_EQ(looked_up, (std::vector<std::string>{"friend"}));
    EXPECT_EQ(puuids_of(tag.recent_data.friend_and_dispute.friends_summoner), (std::vector<std::string>{"friend"}));
    EXPECT_TRUE(tag.recent_data.friend_and_dispute.dispute_summoner.empty());
}

TEST(FriendsAndRivals, SevenFriendsAreCountedFiveListed) {
    OneGamePlayersMap map;
    for (int i = 0; i < 7; ++i) {
        PlayerGames entry{"f" + std::to_string(i), {}};
        // f0 wins all three, the others win one of three.
        for (int g = 0; g < 3; ++g) entry.games.push_back({.is_my_team = true, .win = i == 0 || g == 0});
        map.push_back(entry);
    }
    // The player's own entry is in the map too and has to be skipped. Its five wins would
    // otherwise make it a friend and lift the rate to 14 / 26, or 53.
    map.push_back({"me", std::vector<OneGamePlayer>(5, OneGamePlayer{.is_my_team = true, .win = true})});
    const auto f = find_friends_and_rivals(map, "me", found);
    // The list stops at five, but the rate below covers all seven friends: the five listed alone
    // would give 7 / 15, or 46.
    EXPECT_EQ(puuids_of(f.friends_summoner), (std::vector<std::string>{"f0", "f1", "f2", "f3", "f4"}));
    EXPECT_EQ(f.friends_rate, 42);  // (3 + 6) / 21
    EXPECT_EQ(f.dispute_rate, 0);   // nothing to count
    EXPECT_TRUE(f.dispute_summoner.empty());

    // A failed look-up leaves the friend out of the list and out of the rate.
    const auto without_f0 = find_friends_and_rivals(map, "me", [](const std::string& puuid) -> Result<Summoner> {
        if (puuid == "f0") return fail("gone");
        return Summoner{.puuid = puuid};
    });
    // f5 moves up into the free place, so failed look-ups are dropped before the list is cut to
    // five.
    EXPECT_EQ(puuids_of(without_f0.friends_summoner), (std::vector<std::string>{"f1", "f2", "f3", "f4", "f5"}));
    EXPECT_EQ(without_f0.friends_rate, 33);  // 6 / 18
}

TEST(OneGamePlayers, ChampionKeyAndPairingByPosition) {
    auto game = game_with({.queue = 1700, .champion = 901}, {{"a", false, false, 3}}, 77);
    game.game_creation_date = "2026-01-02T03:04:05.000Z";
    // Position 1 belongs to "a", since game_with puts the player first. The name must end up on
    // the second entry of the map.
    game.game_detail.participant_identities[1].player.game_name = "甲";
    game.game_detail.participant_identities[1].player.tag_line = "0001";
    MatchHistory history;
    history.games.games.push_back(game);
    const auto map = build_one_game_players_map(history);
    ASSERT_EQ(map.size(), 2u);
    // The key is made from the champion id alone.
    EXPECT_EQ(map[0].games[0].champion_key, "champion_901");
    // The index is 0 because this is the first game of the history, although "a" is the second
    // player in it.
    EXPECT_EQ(map[1].games[0], (OneGamePlayer{.index = 0,
                                              .game_id = 77,
                                              .puuid = "a",
                                              .game_created_at = "2026-01-02T03:04:05.000Z",
                                              .is_my_team = false,
                                              .game_name = "甲",
                                              .tag_line = "0001",
                                              .champion_id = 901,
                                              .champion_key = "champion_901",
                                              .kills = 3,
                                              .deaths = 0,
                                              .assists = 0,
                                              .win = false,
                                              .queue_id_cn = "斗魂竞技场"}));
    // The map is built afresh from the changed history, and a queue id without a known name gets
    // the fallback text.
    history.games.games[0].queue_id = 4321;
    EXPECT_EQ(build_one_game_players_map(history)[0].games[0].queue_id_cn, "未知模式");
}

TEST(PlayerTag, CapturedClientHistory) {
    // A window captured from a real client: its 20 most recent games are all in queue 2400.
    std::ifstream in(KESTRUNE_SOURCE_DIR "/tests/fixtures/captured/lcu/match-history/window-0-49.json",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto window = record::decode_document<MatchHistory>(text.str());
    ASSERT_TRUE(window.has_value()) << window.error();
    // Keeps as many games as the analysis itself requests, the window from 0 to 19, because
    // build_user_tag uses all the games it is given.
    window->games.games.resize(20);
    // The player's own puuid is taken from the first identity of the first game, so the test need
    // not spell it out.
    const auto own = window->games.games[0].participant_identities[0].player.puuid;

    // build_user_tag does not fetch anything but summoners, so the games stay without details.
    const auto tag = build_user_tag(*window, own, 2400, default_tag_configs(), found);
    // No ranked game, 20 others: only the casual tag.
    EXPECT_EQ(tag_names(tag), (std::vector<std::string>{"娱乐"}));
    const auto& r = tag.recent_data;
    EXPECT_EQ(r.select_mode_cn, "海克斯乱斗");
    EXPECT_EQ(r.select_wins, 15);
    EXPECT_EQ(r.select_losses, 5);
    // 253 kills, 238 deaths, 580 assists.
    EXPECT_EQ(r.kills, 12.0);    // 253 / 21 = 12.04
    // The 239 is the 238 deaths plus the starting 1; the same sum divides the kills and assists in
    // the kda below.
    EXPECT_EQ(r.deaths, 11.3);   // 239 / 21 = 11.38
    EXPECT_EQ(r.assists, 27.6);  // 580 / 21 = 27.61
    EXPECT_EQ(r.kda, 3.4);       // 833 / 239 = 3.48
    // Without details no one else is met.
    EXPECT_TRUE(r.one_game_players_map->empty());
    EXPECT_TRUE(r.friend_and_dispute.friends_summoner.empty());
}
