/*
 * A polling loop compares the current phase with the one remembered in StartMatchState and acts
 * only when it has changed. A change then passes a row of gates: no cancelled search, phase
 * "Lobby", no custom game, the user as leader; only after the last is the search requested. The
 * state belongs to start_match_automation and is changed by start_match_tick alone. The new phase
 * is stored before the lobby requests, so an error in one of them is not retried until the phase
 * has changed and come back.
 */
#include "automation/start_match.h"

#include <chrono>
#include <string_view>

#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"
#include "core/unicode_space.h"
#include "lcu/api/lobby.h"
#include "lcu/api/phase.h"
#include "lcu/api/summoner.h"

namespace kestrune::automation {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLogTarget = "kestrune_app_lib::automation";
constexpr std::string_view kLobby = "Lobby";
constexpr std::string_view kMatchmaking = "Matchmaking";
constexpr Clock::duration kTickPeriod = 1s;
constexpr Clock::duration kPauseAfterSearch = 6s;

// The text without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view s) {
    // `begin` equal to s.size() means that no visible character has been met yet, and `end` lies
    // one past the last one. For " Lobby " they become 1 and 6, giving substr(1, 5). An empty or
    // all-space text leaves `end` at 0 and yields an empty view. next_char advances `i`, so `at`
    // keeps the start of the character.
    std::size_t begin = s.size(), end = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        if (!text::is_unicode_space(text::next_char(s, i))) {
            if (begin == s.size()) begin = at;
            end = i;
        }
    }
    return begin < end ? s.substr(begin, end - begin) : std::string_view();
}

// Whether a member with the user's puuid leads the lobby; the first leading match ends the scan.
bool i_lead(const lcu::model::Lobby& lobby, const std::string& my_puuid) {
    for (const auto& member : lobby.members) {
        if (member.puuid != my_puuid) continue;
        KLOG_DEBUG(kLogTarget, "Found myself in members, is_leader: {}", member.is_leader);
        if (member.is_leader) return true;
    }
    return false;
}

}  // namespace

// A typical run: "" to "Lobby" searches, so starting while already in a lobby counts as an entry.
// "Lobby" to "Matchmaking" is only remembered, and "Matchmaking" to "Lobby" switches auto-match
// off. The next change switches it on again without searching, and the "Lobby" after that
// searches.
AfterTick start_match_tick(StartMatchState& state, std::stop_token stop) {
    auto phase = lcu::api::fetch_gameflow_phase();
    if (stop.stop_requested()) return AfterTick::NextTick;
    // A failed read leaves the state untouched, so a change of phase in the meantime is still
    // noticed at the next successful tick.
    if (!phase) {
        KLOG_ERROR(kLogTarget, "Get phase error: {}", phase.error());
        return AfterTick::NextTick;
    }
    const std::string cur_state(trim_unicode_space(*phase));
    if (cur_state != *phase) {
        KLOG_WARN(kLogTarget, "Phase string had whitespace! Original: {}, Trimmed: {}", text::debug_quote(*phase),
                  text::debug_quote(cur_state));
    }
    KLOG_DEBUG(kLogTarget, "Current phase: {} (len={})", text::debug_quote(cur_state), cur_state.size());

    if (cur_state == state.last_search_state) {
        KLOG_DEBUG(kLogTarget, "State not changed: '{}'", cur_state);
        return AfterTick::NextTick;
    }
    if (log::enabled(log::Level::Debug, kLogTarget)) {
        KLOG_DEBUG(kLogTarget, "State changed: '{}' (len={}) -> '{}' (len={})", state.last_search_state,
                   state.last_search_state.size(), cur_state, cur_state.size());
    } else {
        KLOG_INFO(kLogTarget, "State changed: '{}' -> '{}'", state.last_search_state, cur_state);
    }

    // This must come before the lobby gate, which would otherwise take the return from a cancelled
    // search for a fresh entry and search again at once.
    if (state.last_search_state == kMatchmaking && cur_state == kLobby) {
        KLOG_INFO(kLogTarget, "Match cancelled, disabling auto-match");
        state.auto_match_enabled = false;
        state.last_search_state = cur_state;
        return AfterTick::NextTick;
    }
    // No lobby entry is lost by ending the tick here: auto-match is switched off with "Lobby"
    // remembered, so the first change afterwards is to some other phase.
    if (!state.auto_match_enabled) {
        KLOG_INFO(kLogTarget, "Re-enabling auto-match");
        state.auto_match_enabled = true;
        state.last_search_state = cur_state;
        return AfterTick::NextTick;
    }

    state.last_search_state = cur_state;
    if (cur_state != kLobby) {
        // The last argument is a constant because this branch is reached only when the two texts
        // differ.
        KLOG_WARN(kLogTarget, "Not in lobby, skipping. cur_state: {} (len={}), LOBBY constant: {} (len={}), equal: {}",
                  text::debug_quote(cur_state), cur_state.size(), text::debug_quote(kLobby), kLobby.size(), false);
        return AfterTick::NextTick;
    }

    // From here on the phase stays remembered as "Lobby": one attempt per entry.
    auto lobby = lcu::api::fetch_lobby();
    if (stop.stop_requested()) return AfterTick::NextTick;
    if (!lobby) {
        KLOG_ERROR(kLogTarget, "Get lobby error: {}", lobby.error());
        return AfterTick::NextTick;
    }
    if (lobby->game_config.is_custom) {
        KLOG_INFO(kLogTarget, "Is custom game, skipping, last_search_state: {}, cur_state: {}", state.last_search_state,
                  cur_state);
        return AfterTick::NextTick;
    }

    // Asked for only after the custom-game check, which needs no summoner.
    auto me = lcu::api::fetch_current_summoner();
    if (stop.stop_requested()) return AfterTick::NextTick;
    if (!me) {
        KLOG_ERROR(kLogTarget, "Failed to check leader status: {}", me.error());
        return AfterTick::NextTick;
    }
    KLOG_DEBUG(kLogTarget, "My PUUID: {}", me->puuid);
    if (!i_lead(*lobby, me->puuid)) {
        KLOG_DEBUG(kLogTarget, "Not the leader, skipping match search");
        return AfterTick::NextTick;
    }

    KLOG_INFO(kLogTarget, "I am the leader, starting match search");
    KLOG_INFO(kLogTarget, "Starting match search");
    auto searched = lcu::api::start_matchmaking_search();
    if (stop.stop_requested()) return AfterTick::NextTick;
    if (!searched) KLOG_ERROR(kLogTarget, "Start match search error: {}", searched.error());
    return AfterTick::Pause;
}

void start_match_automation(std::stop_token stop) {
    KLOG_INFO(kLogTarget, "Starting match automation");
    Interval interval(kTickPeriod);
    StartMatchState state;
    while (interval.tick(stop)) {
        // The pause runs only after AfterTick::Pause; a false result from sleep_for ends the task.
        if (start_match_tick(state, stop) == AfterTick::Pause && !sleep_for(kPauseAfterSearch, stop)) return;
    }
}

}  // namespace kestrune::automation
