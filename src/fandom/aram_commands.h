#pragma once
// The bodies of the commands "get_aram_balance" and "update_fandom_data".

#include <cstdint>
#include <string>

#include "core/result.h"
#include "shell/app_handle.h"

namespace kestrune::fandom {

// A command answer that is already JSON text.
struct AramAnswer {
    std::string json;
};
// Found by the command rows' encoding step.
[[nodiscard]] inline Result<std::string> encode_result(const AramAnswer& answer) { return answer.json; }

// The live record of champion `id` in the ARAM cache, or null. Never fails, never fetches.
[[nodiscard]] Result<AramAnswer> get_aram_balance(AppHandle app, std::int32_t id);

// One fetch, its records inserted: "Fandom data updated successfully", or the error
// "Failed to update fandom data: …". The fetch runs on a thread of its own, not on a command
// worker.
[[nodiscard]] Result<std::string> update_fandom_data(AppHandle app);

}  // namespace kestrune::fandom
