#include "analysis/session/run_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::analysis {
namespace {

// Steps: 'r' a request (the answer: whether a run starts), 'f' the end of a run (the
// answer: whether it runs once more). Expected answers as '1' and '0'.
TEST(RunGate, OneRunInFlightAndAtMostOneFollowUp) {
    struct Case {
        std::string steps;
        std::string answers;
    };
    const std::vector<Case> cases = {
        {"rf", "10"},            // a lone run
        {"rrf", "101"},          // a request during it marks the follow-up
        {"rrrrrff", "1000010"},  // many fold into one mark
        {"rrffr", "10101"},      // the gate is open again after the follow-up
        {"rfrf", "1010"},        // separate runs
        {"rrfrf", "10101"},      // a request during the follow-up marks one more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        RunGate gate;
        std::string answers;
        for (const char step : c.steps) answers += (step == 'r' ? gate.request() : gate.finish()) ? '1' : '0';
        EXPECT_EQ(answers, c.answers);
    }
}

}  // namespace
}  // namespace kestrune::analysis
