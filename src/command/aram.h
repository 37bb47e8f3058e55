#pragma once
// The bodies of "get_aram_balance" and "update_fandom_data": the wiki's operations over the
// ARAM store of the application's managed state.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "fandom/aram_balance.h"
#include "ipc/app_handle.h"

namespace kestrune::command {

[[nodiscard]] Result<std::optional<fandom::AramBalance>> get_aram_balance(ipc::AppHandle app, std::int32_t id);
[[nodiscard]] Result<std::string> update_fandom_data(ipc::AppHandle app);

}  // namespace kestrune::command
