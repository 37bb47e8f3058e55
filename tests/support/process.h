#pragma once
// Runs a child process to completion and captures its output (test support).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::test {

struct ProcessResult {
    int exit_code = -1;  // 128 + signal when killed by one
    std::string out;
    std::string err;
};

// `env` changes the inherited environment: a value sets the variable, nullopt removes it.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {},
                          const std::string& working_directory = {});

}  // namespace kestrune::test
