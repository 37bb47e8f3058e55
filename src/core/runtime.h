#pragma once
// The process-wide task runtime. Short tasks run on worker pools, one pool per lane,
// so that a slow game client stalling one kind of work (client-bound commands, analyses,
// image fetches) never takes the capacity of another (local commands, the page's files).
// A full pool queues its tasks; it never grows past its cap. Long-lived loops get a
// thread each, so no pool can starve the monitor or the automation loops.
// Every task carries a stop token; sleeps and intervals (core/clock.h) wake on it.

#include <functional>
#include <memory>
#include <stop_token>

namespace kestrune {

enum class Lane {
    Command,   // page commands that talk to the game client: bounded, may wait on it
    Local,     // page commands that never touch the client (settings, options, tag rules)
    Analysis,  // session analyses and other fan-out work
    Asset,     // image fetches behind the "asset" scheme
    Page,      // the page's own files: never behind image fetches that wait on the client
    Loop,      // long-lived loops (monitor, automation, refresh): a thread each
};

using TaskFn = std::function<void(std::stop_token)>;

class TaskHandle {
public:
    TaskHandle() = default;
    // Asks the task to stop; its sleeps return and its transfers abort.
    void request_stop();
    // Waits until the task has returned (at once for an empty handle).
    void join();
    [[nodiscard]] bool finished() const;
    [[nodiscard]] bool valid() const { return state_ != nullptr; }

    struct State;  // shared by the handle and the running task

private:
    friend class Runtime;
    explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class Runtime {
public:
    // The one runtime, created on first use and never torn down.
    static Runtime& instance();

    TaskHandle spawn(Lane lane, TaskFn fn);
    void spawn_detached(Lane lane, TaskFn fn) { (void)spawn(lane, std::move(fn)); }

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

private:
    Runtime();
    struct Pool;
    std::unique_ptr<Pool> pools_[5];
};

// The stop token of the task running on this thread (a never-stopping token elsewhere).
[[nodiscard]] std::stop_token current_stop_token();

}  // namespace kestrune
