#pragma once
// The command dispatcher: the one function through which the page's commands reach the
// system. The shell calls it on the main thread.

#include <span>
#include <string>
#include <string_view>

#include "command/command_row.h"
#include "command/page_contract.h"

namespace kestrune::command {

// The system's commands (command_table.cpp). Built once; read-only afterwards.
[[nodiscard]] std::span<const CommandRow> command_table();

// True when the name is a command of the table: the invocation is then answered through its
// responder, at once (synchronous commands and reads of memory) or later from a task on the
// command lane (or the local lane, for commands that never touch the game client). False
// when it is not: the caller answers with `command_not_found`.
[[nodiscard]] bool dispatch_command(Invocation& invocation);

// The same over another table (tests).
[[nodiscard]] bool dispatch_command(std::span<const CommandRow> table, Invocation& invocation);

[[nodiscard]] std::string command_not_found(std::string_view name);

}  // namespace kestrune::command
