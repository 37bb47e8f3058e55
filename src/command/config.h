#pragma once
// The commands that read and write one setting and give the option lists of the page's
// mode and champion pickers.

#include <string>
#include <vector>

#include "command/option_records.h"
#include "command/page_contract.h"
#include "config/value.h"
#include "core/result.h"

namespace kestrune::command {

// The stored value of `key`, or its default by suffix. Never fails.
// The value in the settings' own JSON form (floats in their shortest round-trip text).
[[nodiscard]] Result<config::Value> get_config(const std::string& key);

// Stores `value` under `key` (cache, listeners, file); the error is the file write's. The
// dispatcher runs these calls one after another in the order they arrive.
[[nodiscard]] Result<void> put_config(const std::string& key, const Json& value);

// "全部" 0, then every queue of the queue-name table but 0, by ascending queue id.
[[nodiscard]] Result<std::vector<GameModeOption>> get_game_modes();

// One option per loaded champion whose name does not contain "末日人机", in the champion
// map's own order; empty before the game-data lists have loaded.
[[nodiscard]] Result<std::vector<ChampionOption>> get_champion_options();

}  // namespace kestrune::command
