// The system's commands, one row each. A command joins the table with the issue that builds
// its body; until then its name is not found. Rows are matched by exact name.

#include <vector>

#include "command/dispatcher.h"

namespace kestrune::command {

std::span<const CommandRow> command_table() {
    static const std::vector<CommandRow> table = [] {
        std::vector<CommandRow> rows;
        // rows.push_back(async_command<config::get_config>("get_config", {"key"}));
        return rows;
    }();
    return table;
}

}  // namespace kestrune::command
