#pragma once
// A child program run on a deadline and killed at it: for work in C code that no hook can
// interrupt, where only a process of its own can be ended soundly. The child inherits
// nothing of ours but what is given: no environment, default signal dispositions, standard
// input fed from the run's input, standard output and error on /dev/null, and one private
// pipe as descriptor 3 on which it answers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kestrune::platform {

inline constexpr int kAnswerFd = 3;

struct ChildRun {
    // Opened at the moment of the start.
    std::string executable;
    std::vector<std::string> arguments;  // after the program's name
    // Written to the child's standard input, piece after piece; then the input is closed.
    std::vector<std::string_view> input;
    // From the start, until the answer's watch moves the deadline.
    std::chrono::milliseconds max_time{};
    std::size_t max_answer_bytes = 0;
};

struct ChildEnd {
    enum class Why : std::uint8_t {
        Exited,         // it closed its answer and was reaped: `status`, `answer`
        OutOfTime,      // killed at the deadline
        Stopped,        // killed because the stop token fired
        AnswerTooLong,  // killed when its answer passed `max_answer_bytes`
        Unwatchable,    // killed because waiting on it failed: `error`
    };
    Why why = Why::Exited;
    int status = 0;  // the wait status
    std::string answer;
    std::string error;
};

// Sees the answer so far after each read, and may move the deadline.
using AnswerWatch = std::function<void(std::string_view answer, std::chrono::steady_clock::time_point& deadline)>;

// Runs the child to its end; it is killed and reaped on every way out, so none outlives the
// call. Fails only when it cannot be started, with the reason.
[[nodiscard]] Result<ChildEnd> run_child(const ChildRun& run, std::stop_token stop, const AnswerWatch& watch = {});

// A wait status as text: "exit status 1", "signal 9".
[[nodiscard]] std::string how_it_ended(int status);

// In the child: whether descriptor 3 is the answer pipe that run_child gives.
[[nodiscard]] bool has_answer_pipe();
// In the child: all of `bytes` written to the answer pipe.
[[nodiscard]] bool write_answer(std::string_view bytes);

}  // namespace kestrune::platform
