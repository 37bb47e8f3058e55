#pragma once
// At most one live-game analysis in flight. A request while a run goes marks one
// follow-up run, which starts when the current one ends; further requests fold into that
// mark. The page polls every few seconds and a cold run can take longer than that, so
// without the gate runs would pile up and ask the client for the same documents at once.

#include <mutex>

namespace kestrune::analysis {

class RunGate {
public:
    // True when the caller is to start a run now; false when one is going (the follow-up
    // is marked instead).
    [[nodiscard]] bool request() {
        std::lock_guard lock(mutex_);
        if (running_) {
            follow_up_ = true;
            return false;
        }
        running_ = true;
        return true;
    }

    // Called by the run that ends: true when it is to run once more (the mark is taken).
    [[nodiscard]] bool finish() {
        std::lock_guard lock(mutex_);
        if (follow_up_) {
            follow_up_ = false;
            return true;
        }
        running_ = false;
        return false;
    }

private:
    std::mutex mutex_;
    bool running_ = false;
    bool follow_up_ = false;
};

}  // namespace kestrune::analysis
