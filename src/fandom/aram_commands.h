#pragma once
// The bodies of the commands "get_aram_balance" and "update_fandom_data", over the ARAM
// store; the command table gives them the application's.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "fandom/aram_balance.h"
#include "fandom/aram_store.h"

namespace kestrune::fandom {

// The live record of champion `id` in the ARAM cache, or none. Never fails, never fetches.
[[nodiscard]] Result<std::optional<AramBalance>> get_aram_balance(AramStore& store, std::int32_t id);

// One fetch, its records inserted: "Fandom data updated successfully", or the error
// "Failed to update fandom data: …". The fetch runs on a thread of its own, not on a command
// worker.
[[nodiscard]] Result<std::string> update_fandom_data(AramStore& store);

}  // namespace kestrune::fandom
