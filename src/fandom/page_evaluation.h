#pragma once
// The page's HTML parsed and its module evaluated in a child process that the caller kills
// at its deadline. Inside, the Lua state bounds itself; but Lua's pattern matching and the
// HTML parser run in C where no hook reaches them, so only a process that can be killed
// bounds them soundly.
//
// The child is the program itself (or, in tests, a binary built from the same sources),
// started with the internal flag below. It reads the limits and the page text on standard
// input and writes its answer to a private pipe on descriptor 3; without that pipe it
// refuses to run, so a user never meets the mode.

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/result.h"
#include "fandom/aram_module.h"

namespace kestrune::fandom {

inline constexpr const char* kEvaluatorFlag = "--evaluate-wiki-module";

struct PageEvaluation {
    // Opened at the moment of the start, so an update that replaced the program's file
    // does not change what runs.
    std::string executable = "/proc/self/exe";
    LuaLimits lua;
    // Wall-clock time for the child's start, the page's reading and its parse.
    std::chrono::milliseconds max_parse_time = std::chrono::seconds(10);
};

// The source of the page's first "pre.mw-code.mw-script" evaluated as evaluate_aram_module
// does, with its error texts, and these besides: "Could not parse the Fandom page in 10 s",
// "Could not parse the Fandom page: …", "Could not start the wiki module's evaluator: …";
// one that ends without an answer fails with "… the evaluator ended abnormally (…)". A
// stopped task kills the child and fails with "runtime error: the evaluation was stopped".
[[nodiscard]] Result<AramBalanceMap> evaluate_wiki_page(std::string_view html, const PageEvaluation& evaluation = {},
                                                        std::stop_token stop = {});

// True when the process was started as the evaluator (argv[1] is the flag).
[[nodiscard]] bool is_evaluator_call(int argc, char** argv);

// The child's whole life; its result is the process's exit status.
[[nodiscard]] int run_wiki_page_evaluator(int argc, char** argv);

}  // namespace kestrune::fandom
