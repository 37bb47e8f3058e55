#include "analysis/session/session_analysis.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "analysis/match_history/display_names.h"
#include "analysis/session/pre_group.h"
#include "analysis/user_tag/player_tag.h"
#include "core/log.h"
#include "core/record/codec.h"
#include "lcu/api/match_history.h"

namespace kestrune::analysis {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::command::session";
constexpr const char* kCountKey = "matchHistoryCount";
constexpr std::int32_t kDefaultCount = 4;

constexpr std::array<std::string_view, 4> kGamePhases = {"ChampSelect", "InProgress", "PreEndOfGame", "EndOfGame"};

bool is_game_phase(std::string_view phase) {
    return std::find(kGamePhases.begin(), kGamePhases.end(), phase) != kGamePhases.end();
}

template <class Record>
Result<void> send(const EventEmitter& emit, std::string_view name, const Record& record) {
    return emit(name, record::encode_record(record));
}

// An optional sign, then one or more digits and nothing else, within 32 bits.
std::optional<std::int32_t> parse_decimal(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Read with the sign so that the most negative value fits.
    const std::string signed_text = (negative ? "-" : "") + std::string(digits);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
    if (ec != std::errc{} || end != signed_text.data() + signed_text.size()) return std::nullopt;
    return value;
}

// Whether the games read of `count` is cut from the player's window of games 0 to 49, the
// same document that the tag step reads.
bool reads_the_window(std::int32_t count) { return count >= 1 && count <= lcu::api::kWindowLastIndex + 1; }

// The player's games: 0 to count − 1. A count of 1 asks for games 0 and 1 and keeps the
// first, because the window refuses an end index that is not above the begin index.
Result<lcu::model::MatchHistory> fetch_games(const Sources& sources, const std::string& puuid, std::int32_t count) {
    const std::int32_t end = count >= 1 ? std::max(count - 1, 1) : count - 1;
    auto history = TRY(sources.fetch_match_history(puuid, 0, end));
    auto& games = history.games.games;
    if (count >= 1 && games.size() > static_cast<std::size_t>(count)) games.resize(static_cast<std::size_t>(count));
    return history;
}

user_tag::UserTag failed_user_tag(std::int32_t queue_id) {
    user_tag::UserTag tag;
    tag.recent_data.select_mode = queue_id;
    tag.recent_data.select_mode_cn = std::string(find_queue_name(queue_id).value_or("未知模式"));
    return tag;
}

SessionSummoner fill_player(const Sources& sources, const lcu::model::OnePlayer& entry, lcu::model::Summoner summoner,
                            std::int32_t queue_id) {
    SessionSummoner record;
    record.champion_id = entry.champion_id;
    record.champion_key = champion_key(entry.champion_id);
    record.summoner = std::move(summoner);

    const std::int32_t count = match_history_count(sources.get_config_value(kCountKey));
    auto history = fetch_games(sources, entry.puuid, count);
    if (history) {
        fill_queue_names(*history);
        record.match_history = *std::move(history);
    } else {
        KLOG_WARN(kLogTarget, "Failed to get match history for {}: {}", entry.puuid, history.error());
    }

    // The tag step reads the same window: when it has just failed, asking again would make
    // a client that hangs on this player cost the run twice.
    auto tag = !history && reads_the_window(count) ? Result<user_tag::UserTag>(fail(history.error()))
                                                   : user_tag::get_user_tag_by_puuid(sources, entry.puuid, queue_id);
    if (tag) {
        record.user_tag = *std::move(tag);
    } else {
        KLOG_WARN(kLogTarget, "Failed to get user tag for {}: {}", entry.puuid, tag.error());
        record.user_tag = failed_user_tag(queue_id);
    }

    if (auto rank = sources.fetch_rank_by_puuid(entry.puuid)) {
        fill_rank_display_names(*rank);
        record.rank = *std::move(rank);
    } else {
        KLOG_WARN(kLogTarget, "Failed to get rank for {}: {}", entry.puuid, rank.error());
    }
    record.is_loading = false;
    return record;
}

// A player who could not be looked up keeps a record of its own, not loading and without a
// name, so that the page can say so on a card that stays in its seat.
SessionSummoner failed_player(const lcu::model::OnePlayer& entry) {
    SessionSummoner record;
    record.champion_id = entry.champion_id;
    record.champion_key = champion_key(entry.champion_id);
    record.summoner.puuid = entry.puuid;
    record.is_loading = false;
    return record;
}

}  // namespace

std::int32_t match_history_count(const config::Value& value) {
    if (const auto n = value.as_integer()) return static_cast<std::int32_t>(static_cast<std::uint32_t>(*n));
    if (const std::string* text = value.as_string()) return parse_decimal(*text).value_or(kDefaultCount);
    return kDefaultCount;
}

std::vector<SessionSummoner> build_team_basic_info(const Sources& sources,
                                                   const std::vector<lcu::model::OnePlayer>& team) {
    std::vector<SessionSummoner> records;
    for (const lcu::model::OnePlayer& entry : team) {
        if (entry.puuid.empty()) continue;
        SessionSummoner record;
        record.champion_id = entry.champion_id;
        record.champion_key = champion_key(entry.champion_id);
        // A failed look-up leaves the empty summoner, silently: this is only the overview. It
        // keeps the entry's puuid, so the page knows the seat for the player's later record.
        if (auto summoner = sources.fetch_summoner_by_puuid(entry.puuid))
            record.summoner = *std::move(summoner);
        else
            record.summoner.puuid = entry.puuid;
        record.is_loading = true;
        records.push_back(std::move(record));
    }
    return records;
}

void process_team_players(const Sources& sources, const EventEmitter& emit,
                          const std::vector<lcu::model::OnePlayer>& team, bool is_team_one, std::int32_t queue_id,
                          std::vector<SessionSummoner>& target) {
    const std::uint64_t total = team.size();
    const char* event = is_team_one ? "session-player-update-team-one" : "session-player-update-team-two";
    for (std::uint64_t index = 0; index < total; ++index) {
        const lcu::model::OnePlayer& entry = team[index];
        if (entry.puuid.empty()) continue;
        KLOG_INFO(kLogTarget, "Processing player {}/{}: {}", index + 1, total, entry.puuid);

        auto summoner = sources.fetch_summoner_by_puuid(entry.puuid);
        if (!summoner) KLOG_WARN(kLogTarget, "Failed to get summoner for {}: {}", entry.puuid, summoner.error());
        PlayerUpdateEvent update{
            index, total, summoner ? fill_player(sources, entry, *std::move(summoner), queue_id) : failed_player(entry),
            is_team_one};
        if (auto sent = send(emit, event, update))
            KLOG_INFO(kLogTarget, "Emitted player update: {} of {}", index + 1, total);
        else
            KLOG_ERROR(kLogTarget, "Failed to emit player update event: {}", sent.error());
        target.push_back(std::move(update.player));
    }
}

void clear_one_game_players_maps(SessionData& data) {
    for (auto& record : data.team_one) record.user_tag.recent_data.one_game_players_map.reset();
    for (auto& record : data.team_two) record.user_tag.recent_data.one_game_players_map.reset();
}

Result<void> process_session_data(const Sources& sources, const EventEmitter& emit) {
    const lcu::model::Summoner me = TRY(sources.fetch_current_summoner());
    const std::string phase = TRY(sources.fetch_gameflow_phase());
    if (!is_game_phase(phase)) {
        KLOG_INFO(kLogTarget, "Not in a valid game phase: {}", phase);
        return send(emit, "session-complete", SessionData{});
    }

    lcu::model::Session session = TRY(sources.fetch_gameflow_session());
    auto& game = session.game_data;
    if (phase == "ChampSelect") {
        // In champion select only the user's own team is known.
        if (auto select = sources.fetch_champ_select_session()) {
            game.team_one = std::move(select->my_team);
            game.team_two.clear();
        } else {
            KLOG_WARN(kLogTarget, "Failed to get champion select session: {}", select.error());
        }
    }

    SessionData data;
    data.phase = session.phase;
    data.type = game.queue.type;
    data.type_cn = std::string(find_queue_type_name(game.queue.type).value_or("其他"));
    data.queue_id = game.queue.id;

    // teamOne is the user's team; teamTwo is not searched.
    const bool user_in_team_one = std::any_of(game.team_one.begin(), game.team_one.end(),
                                              [&](const lcu::model::OnePlayer& p) { return p.puuid == me.puuid; });
    if (!user_in_team_one) std::swap(game.team_one, game.team_two);

    data.team_one = build_team_basic_info(sources, game.team_one);
    data.team_two = build_team_basic_info(sources, game.team_two);
    TRY_VOID(send(emit, "session-basic-info", data));
    data.team_one.clear();
    data.team_two.clear();

    process_team_players(sources, emit, game.team_one, true, data.queue_id, data.team_one);
    process_team_players(sources, emit, game.team_two, false, data.queue_id, data.team_two);

    assign_pre_group_markers(data);
    if (const PreGroupMap markers = collect_pre_group_markers(data); !markers.empty())
        TRY_VOID(emit("session-pre-group", record::encode_record(markers)));
    fill_meet_games(data, me.puuid);
    clear_one_game_players_maps(data);
    return send(emit, "session-complete", data);
}

void run_session_analysis(const Sources& sources, const EventEmitter& emit) {
    auto done = process_session_data(sources, emit);
    if (done) {
        KLOG_INFO(kLogTarget, "Session data processing completed");
        return;
    }
    KLOG_ERROR(kLogTarget, "Failed to process session data: {}", done.error());
    // Nothing is left to tell the page when even this sending fails.
    (void)emit("session-error", record::encode_record(done.error()));
}

}  // namespace kestrune::analysis
