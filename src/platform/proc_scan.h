#pragma once
// Process inspection: the processes of the current user with their image names, and the
// command line of one process. The Linux form reads a proc tree whose root is a parameter,
// so tests can hand it a fixture tree; a Windows form would sit beside it.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

namespace kestrune::platform {

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string image_name;  // e.g. "LeagueClientUx.exe"
};

class ProcScan {
public:
    // `root` is the proc tree ("/proc" on a live system); `owner` the user whose
    // processes are seen (the effective user of this process by default).
    explicit ProcScan(std::string root = "/proc");
    ProcScan(std::string root, uid_t owner);

    // The processes of the owner in ascending pid order. Fails only when the tree cannot be
    // listed at all; a process that vanishes meanwhile is simply not listed.
    [[nodiscard]] Result<std::vector<ProcessEntry>> snapshot() const;

    // The command line rebuilt from the process's arguments: separated by one blank, an
    // argument holding white space wrapped in double quotes. Empty for a process without
    // arguments. A process of another user reads as access denied. The error is the
    // system's description with its number ("No such file or directory (os error 2)").
    [[nodiscard]] Result<std::string> command_line(std::uint32_t pid) const;

    [[nodiscard]] const std::string& root() const { return root_; }

private:
    std::string root_;
    uid_t owner_;
};

}  // namespace kestrune::platform
