#pragma once
// Pick and ban in champion select: every 2 seconds, while the phase is "ChampSelect", the
// session and the user's priority list are read afresh, the champions the other cells have
// made unavailable are collected, the first listed champion still available is chosen
// (champion 1 when the list is empty or nothing on it is available), and the user's own
// action is updated: hovered, then completed when the turn comes (pick), or completed at
// once when the turn is there (ban).

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include "config/settings_store.h"
#include "config/value.h"
#include "core/result.h"

namespace kestrune::automation {

inline constexpr const char* kPickListKey = "settings.auto.pickChampionSlice";
inline constexpr const char* kBanListKey = "settings.auto.banChampionSlice";

// The champion ids of a list setting, a List or a Map whose "value" is a List: its Integers
// in order, each taken by its low 32 bits; every other entry is skipped. Any other form of
// the setting gives no ids.
[[nodiscard]] std::vector<std::int32_t> collect_champion_ids(const config::Value& setting);

// The ids under `key` in `store`; never fails.
[[nodiscard]] std::vector<std::int32_t> read_champion_list(config::Store& store, std::string_view key);

// One tick's work in champion select; the error text is the failed request's. Once `stop`
// has fired it writes nothing further, and its result is not to be logged.
[[nodiscard]] Result<void> try_pick_champion(config::Store& store, std::stop_token stop = {});
[[nodiscard]] Result<void> try_ban_champion(config::Store& store, std::stop_token stop = {});

// The bodies of "pick_champion" and "ban_champion": 2-second fixed-rate loops until `stop`.
void champion_select_automation(config::Store& store, std::stop_token stop);
void champion_ban_automation(config::Store& store, std::stop_token stop);

}  // namespace kestrune::automation
