#pragma once
// Finding the game client's user-interface process and reading its credentials from
// its command line.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "lcu/util/lcu_auth.h"

namespace kestrune::lcu::util {

// The pid whose command line last won a scan; 0 when none has.
extern std::atomic<std::uint32_t> CURRENT_PID;

// The command line of process `pid`, or "无法打开进程 {pid}: {reason}".
[[nodiscard]] Result<std::string> get_process_command_line(std::uint32_t pid);

// Scans the processes for the client, remembering the winner in CURRENT_PID, and
// extracts token and port from its command line.
[[nodiscard]] Result<LcuAuth> get_auth_info();

// Token and port from a command line: every "--key=value" argument, the value bare or in
// double quotes; a later key replaces an earlier one.
[[nodiscard]] Result<LcuAuth> parse_auth_arguments(std::string_view command_line);

// The command line with every argument value replaced by "***", for the log.
[[nodiscard]] std::string mask_argument_values(std::string_view command_line);

// Points the scan at another proc tree (tests); an empty root restores "/proc".
void set_proc_root_for_testing(std::string root);

}  // namespace kestrune::lcu::util
