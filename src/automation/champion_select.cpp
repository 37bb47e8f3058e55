/*
 * Two polling loops share one skeleton, champion_loop, which checks the phase and then hands the
 * tick to try_pick_champion or try_ban_champion. Both fetch the session, read the list, gather
 * what the other cells hold, choose a champion and patch the user's own action if its flags call
 * for it. Nothing is kept between ticks: progress is read back from the session's completed and
 * in-progress flags, so work that failed is taken up again by a later tick that still finds it
 * open. The stop token is asked again after the client requests, so that a stopped task writes no
 * further line.
 */
#include "automation/champion_select.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/clock.h"
#include "core/log.h"
#include "lcu/api/champion_select.h"
#include "lcu/api/phase.h"

namespace kestrune::automation {
namespace {

using namespace std::chrono_literals;
using lcu::model::Action;
using lcu::model::SelectSession;

constexpr const char* kLogTarget = "kestrune_app_lib::automation";
constexpr Clock::duration kTickPeriod = 2s;
// The warnings in choose_champion spell this id out as 1, so the constant and those texts must
// change together.
constexpr std::int32_t kDefaultChampion = 1;

using Group = std::vector<Action>;

// A group is classified by its first action alone.
bool is_group_of(const Group& group, std::string_view type) { return !group.empty() && group.front().type == type; }

// Takes the ordered list as well as the set; ids 3 and 7 give "[3, 7]", no ids give "[]".
template <class Ids>
std::string bracketed(const Ids& ids) {
    return fmt::format("[{}]", fmt::join(ids, ", "));
}

// What one task's tick needs from the session and the settings.
struct TickInput {
    SelectSession session;
    std::vector<std::int32_t> list;
};

// The session comes first, so a failed request ends the tick before the settings are read or
// logged. `list_line` is used as a run-time format string and needs exactly one placeholder, for
// the bracketed list.
Result<TickInput> read_session_and_list(config::Store& store, std::string_view key, std::string_view list_line,
                                        std::stop_token stop) {
    auto session = TRY(lcu::api::fetch_champ_select_session());
    if (stop.stop_requested()) return fail("stopped");  // never logged: the loop ends first
    KLOG_INFO(kLogTarget, "Current player cell ID: {}", session.local_player_cell_id);
    auto list = read_champion_list(store, key);
    KLOG_INFO(kLogTarget, fmt::runtime(list_line), bracketed(list));
    return TickInput{std::move(session), std::move(list)};
}

enum class Task { Pick, Ban };

// A ban by another cell counts once it is completed, whereas a pick counts while it is still open.
// If another cell has an open ban on 11 and an open pick on 22, the result is {22} for both tasks;
// once that ban is completed it is {11, 22}. A zero id in a pick group is left out for Task::Pick.
std::set<std::int32_t> unavailable_champions(const SelectSession& session, Task task) {
    std::set<std::int32_t> unavailable;
    const auto me = session.local_player_cell_id;
    for (const Group& group : session.actions) {
        const bool ban = is_group_of(group, "ban");
        const bool pick = is_group_of(group, "pick");
        for (const Action& a : group) {
            // The user's own actions must not count: with the list {10, 20} and 10 already
            // hovered, counting it would make the lock-in switch to 20.
            if (a.actor_cell_id == me) continue;
            if (ban && a.completed) {
                KLOG_DEBUG(kLogTarget, "Champion banned by others: {}", a.champion_id);
                unavailable.insert(a.champion_id);
            } else if (pick && task == Task::Pick && a.champion_id != 0) {
                KLOG_DEBUG(kLogTarget, "Champion picked by teammates: {}", a.champion_id);
                unavailable.insert(a.champion_id);
            } else if (pick && task == Task::Ban) {
                KLOG_DEBUG(kLogTarget, "Champion pre-picked by teammates: {}", a.champion_id);
                unavailable.insert(a.champion_id);
            }
        }
    }
    return unavailable;
}

// List order is the priority. With the list {5, 8, 9}, unavailable {5, 9} gives 8, and unavailable
// {5, 8, 9} falls through to the default.
std::int32_t choose_champion(const std::vector<std::int32_t>& list, const std::set<std::int32_t>& unavailable,
                             Task task) {
    const bool pick = task == Task::Pick;
    if (list.empty()) {
        KLOG_WARN(kLogTarget, "{}",
                  pick ? "No champions configured in pickChampionSlice, using default ID: 1"
                       : "No champions configured in banChampionSlice, using default ID: 1");
        return kDefaultChampion;
    }
    for (const std::int32_t id : list) {
        if (unavailable.contains(id)) continue;
        KLOG_INFO(kLogTarget, fmt::runtime(pick ? "Will select champion ID: {}" : "Will ban champion ID: {}"), id);
        return id;
    }
    KLOG_WARN(kLogTarget, "{}",
              pick ? "No available champion to select, using default ID: 1"
                   : "No available champion to ban, using default ID: 1");
    return kDefaultChampion;
}

// The user's pick action: each pick group's first action of the user's cell is a match; a
// match in progress is the one to act on, and no later match that is not in progress
// replaces it. Without one in progress the last match counts.
struct PickFacts {
    // An id of -1 means that no pick action of the user was found; try_pick_champion tests for it
    // before anything else.
    std::int32_t action_id = -1;
    std::int32_t champion_id = -1;
    bool completed = false;
    bool in_progress = false;
};

// If the user's match in one group is action 3, in progress, and in a later group action 7, not in
// progress, 3 is kept. If neither is in progress, 7 replaces 3; if both are, 7 does as well.
PickFacts find_pick_facts(const SelectSession& session) {
    PickFacts facts;
    for (const Group& group : session.actions) {
        if (!is_group_of(group, "pick")) continue;
        const auto mine = std::ranges::find(group, session.local_player_cell_id, &Action::actor_cell_id);
        if (mine == group.end()) continue;
        if (facts.in_progress && !mine->is_in_progress) continue;
        facts = PickFacts{mine->id, mine->champion_id, mine->completed, mine->is_in_progress};
    }
    return facts;
}

// Failures of the phase request or of `tick_work` are logged and the loop goes on; it ends only
// through the stop token or a false tick. `tick_work` returns a Result, whose error fills the one
// placeholder of `error_line`.
template <class Body>
void champion_loop(std::stop_token stop, const char* start_line, const char* select_line, const char* error_line,
                   Body&& tick_work) {
    KLOG_INFO(kLogTarget, "{}", start_line);
    Interval interval(kTickPeriod);
    while (interval.tick(stop)) {
        auto phase = lcu::api::fetch_gameflow_phase();
        // Asked before the result is looked at, because a request cut short by the stop must not
        // be logged as an error.
        if (stop.stop_requested()) return;
        if (!phase) {
            KLOG_ERROR(kLogTarget, "Get phase error: {}", phase.error());
            continue;
        }
        if (*phase != "ChampSelect") continue;
        KLOG_INFO(kLogTarget, "{}", select_line);
        auto done = tick_work();
        if (stop.stop_requested()) return;
        if (!done) KLOG_ERROR(kLogTarget, fmt::runtime(error_line), done.error());
    }
}

}  // namespace

// A direct List is tried first, then the "value" member; if neither is a List the result is empty.
// Order and duplicates are kept, so the integers 7, 4294967297, 7 give 7, 1, 7, the middle one
// being 2^32 + 1.
std::vector<std::int32_t> collect_champion_ids(const config::Value& setting) {
    const config::Value::List* list = setting.as_list();
    if (!list) {
        const config::Value* member = setting.find("value");
        list = member ? member->as_list() : nullptr;
    }
    std::vector<std::int32_t> ids;
    if (!list) return ids;
    for (const config::Value& entry : *list) {
        // The low 32 bits, as the client's ids are 32-bit.
        if (auto n = entry.as_integer()) ids.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(*n)));
    }
    return ids;
}

std::vector<std::int32_t> read_champion_list(config::Store& store, std::string_view key) {
    return collect_champion_ids(store.get(key));
}

// The session's ban groups are scanned twice: first to learn whether the user has a ban and
// whether one is completed, then to find the one in progress. Having no ban, or having finished
// one, is a normal outcome and returns ok, so the loop logs no error.
Result<void> try_ban_champion(config::Store& store, std::stop_token stop) {
    auto input = TRY(read_session_and_list(store, kBanListKey, "Configured champion ban list: {}", stop));
    const SelectSession& session = input.session;
    const auto me = session.local_player_cell_id;

    bool have_ban_action = false;
    for (const Group& group : session.actions) {
        if (!is_group_of(group, "ban")) continue;
        for (const Action& a : group) {
            if (a.actor_cell_id != me) continue;
            if (a.completed) {
                KLOG_INFO(kLogTarget, "Ban already completed");
                return ok();
            }
            // The scan goes on after a match, because a completed ban further on must still end
            // the work.
            have_ban_action = true;
        }
    }
    if (!have_ban_action) {
        KLOG_INFO(kLogTarget, "Ban action not found for current player");
        return ok();
    }

    const auto unavailable = unavailable_champions(session, Task::Ban);
    KLOG_INFO(kLogTarget, "Champions unavailable for ban: {}", bracketed(unavailable));
    const std::int32_t champion = choose_champion(input.list, unavailable, Task::Ban);

    // With no break in this scan, the last ban group holding an action of the user in progress
    // supplies the id.
    std::int32_t action_id = -1;
    bool in_progress = false;
    for (const Group& group : session.actions) {
        if (!is_group_of(group, "ban")) continue;
        const auto it =
            std::ranges::find_if(group, [&](const Action& a) { return a.actor_cell_id == me && a.is_in_progress; });
        if (it == group.end()) continue;
        action_id = it->id;
        in_progress = true;
    }
    KLOG_INFO(kLogTarget, "Action ID: {}, Is In Progress: {}", action_id, in_progress);
    // Before the user's turn the tick ends here: unlike a pick, a ban is never hovered beforehand.
    if (action_id == -1 || !in_progress) {
        KLOG_INFO(kLogTarget, "No action needed for champion ban");
        return ok();
    }
    KLOG_INFO(kLogTarget, "Banning champion with ID: {}", champion);
    TRY(lcu::api::patch_champ_select_action(action_id, champion, "ban", lcu::api::Choice::LockIn));
    if (stop.stop_requested()) return ok();
    KLOG_INFO(kLogTarget, "Champion ban completed successfully");
    return ok();
}

// The facts select one of three outcomes: an open action in progress is locked in, an open one not
// yet in progress with champion 0 is hovered, and anything else is left alone. The champion is
// chosen anew at each tick, so the lock-in can differ from the earlier hover if another cell has
// taken that champion meanwhile.
Result<void> try_pick_champion(config::Store& store, std::stop_token stop) {
    auto input = TRY(read_session_and_list(store, kPickListKey, "Configured champion selection list: {}", stop));
    const SelectSession& session = input.session;

    const std::int32_t champion = choose_champion(input.list, unavailable_champions(session, Task::Pick), Task::Pick);
    const PickFacts facts = find_pick_facts(session);
    KLOG_INFO(kLogTarget, "Action ID: {}, Is In Progress: {}, Completed: {}, My Picked Champion ID: {}",
              facts.action_id, facts.in_progress, facts.completed, facts.champion_id);

    if (facts.action_id == -1) {
        KLOG_WARN(kLogTarget, "No pick action found for current player");
        return ok();
    }
    if (facts.in_progress && !facts.completed) {
        KLOG_INFO(kLogTarget, "Completing champion selection with ID: {}", champion);
        TRY(lcu::api::patch_champ_select_action(facts.action_id, champion, "pick", lcu::api::Choice::LockIn));
        if (stop.stop_requested()) return ok();
        KLOG_INFO(kLogTarget, "Champion selection completed successfully");
        return ok();
    }
    // Requiring champion 0 keeps a champion already shown on the action, whoever set it, and stops
    // the hover from being sent again every tick.
    if (!facts.in_progress && !facts.completed && facts.champion_id == 0) {
        KLOG_INFO(kLogTarget, "Hovering champion with ID: {}", champion);
        TRY(lcu::api::patch_champ_select_action(facts.action_id, champion, "pick", lcu::api::Choice::Hover));
        if (stop.stop_requested()) return ok();
        KLOG_INFO(kLogTarget, "Champion hover successful");
        return ok();
    }
    KLOG_INFO(kLogTarget, "No action needed for champion selection");
    return ok();
}

// The lambda borrows `store` and `stop`, which is enough because champion_loop calls it only
// before returning; `store` itself must outlive the whole loop.
void champion_select_automation(config::Store& store, std::stop_token stop) {
    champion_loop(stop, "Starting champion select automation", "In champion select phase, starting champion selection",
                  "Select champion error: {}", [&] { return try_pick_champion(store, stop); });
}

void champion_ban_automation(config::Store& store, std::stop_token stop) {
    champion_loop(stop, "Starting champion ban automation", "In champion select phase, starting champion ban",
                  "Ban champion error: {}", [&] { return try_ban_champion(store, stop); });
}

}  // namespace kestrune::automation
