#pragma once
// The wiki's champion data module evaluated in a contained Lua 5.4 state, and its table read
// into ARAM records. The module is downloaded code: the state compiles text only, reaches no
// files, processes or native modules, and is bounded in memory and in running time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/result.h"
#include "fandom/aram_balance.h"

namespace kestrune::fandom {

using AramBalanceMap = std::unordered_map<std::int32_t, AramBalance>;

struct LuaLimits {
    std::size_t max_memory = std::size_t{256} << 20;
    // Wall-clock time from the state's creation to its close, table walk and finalizers included.
    std::chrono::milliseconds max_time = std::chrono::seconds(10);
};

// Evaluates `source` ("return " + source first, then the source itself) and reads every
// entry of the returned table into a record by champion id. Errors: "syntax error: …",
// "runtime error: …" (with Lua's traceback), "memory error: …", "error converting Lua … to
// table". `setmetatable` refuses a metatable with a __gc field (Lua runs finalizers with
// hooks off, beyond any deadline). A module that runs out of time fails with "runtime error: the module ran longer
// than 10 s"; one whose task is stopped with "runtime error: the evaluation was stopped".
// Lua's pattern matching runs in C where the hook never fires: only a process of its own
// (evaluate_wiki_page) bounds a module that calls it.
// The two texts of a module stopped before its end.
[[nodiscard]] std::string ran_too_long(const LuaLimits& limits);
inline constexpr const char* kEvaluationStopped = "runtime error: the evaluation was stopped";

[[nodiscard]] Result<AramBalanceMap> evaluate_aram_module(std::string_view source, const LuaLimits& limits = {},
                                                          std::stop_token stop = {});

}  // namespace kestrune::fandom
