#pragma once
// The start of the automation system and its settings listener: the four switches
// "settings.auto.{startMatch,acceptMatch,banChampion,pickChampion}Switch" start and stop
// the tasks "start_match", "accept_match", "ban_champion" and "pick_champion".

#include <string_view>

#include "config/settings_store.h"
#include "config/value.h"

namespace kestrune::automation {

// Creates the manager, reads the four switches in the order start, accept, ban, pick and
// starts each task whose switch is on, then registers the listener with `store`. The
// pick and ban tasks read their lists from `store`.
void start_automation_system(config::Store& store = config::config_store());

// The listener: a switch written on starts (or restarts) its task, written off stops it;
// any other value of a switch logs a warning and changes nothing.
void on_automation_config_changed(config::Store& store, std::string_view key, const config::Value& value);

}  // namespace kestrune::automation
