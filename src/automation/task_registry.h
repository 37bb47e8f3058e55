#pragma once
// The registry of named automation tasks. Each task runs on its own loop thread, raced
// against a stop signal of its own; starting a name that runs replaces the running task,
// and stopping a name signals and aborts it. A stopped task is abandoned at whatever it
// waits for (a timer, a pause or a client request, whose transfer aborts) and writes no
// further line.

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/runtime.h"

namespace kestrune::automation {

// A task body: it begins only inside its task and returns when `stop` fires at one of its
// waits (or by itself). Every wait of a body must wake on `stop`.
using TaskBody = std::function<void(std::stop_token stop)>;

// The sending side of a task's stop signal. Sending stores true and wakes the receiver;
// dropping the sender closes the signal, which the receiver reads as a stop too.
class ShutdownSender {
public:
    ShutdownSender() = default;
    ShutdownSender(ShutdownSender&& other) noexcept = default;
    ShutdownSender& operator=(ShutdownSender&& other) noexcept;
    ~ShutdownSender();

    void send() { source_.request_stop(); }
    [[nodiscard]] std::stop_token receiver() const { return source_.get_token(); }

private:
    std::stop_source source_;
};

struct TaskEntry {
    std::string name;
    std::optional<TaskHandle> handle;           // emptied when the task is stopped
    std::optional<ShutdownSender> shutdown_tx;  // emptied when the task is stopped
};

class AutomationManager {
public:
    AutomationManager() = default;
    AutomationManager(const AutomationManager&) = delete;
    AutomationManager& operator=(const AutomationManager&) = delete;

    // Spawns `body` under `name`, then signals and aborts a task already registered under it.
    // The registry lock is held only for the look-up, the signal, the abort request and the
    // insertion: never across a wait.
    void start_task(const std::string& name, TaskBody body);

    // Signals and aborts the named task and forgets it; a WARN line when there is none.
    void stop_task(const std::string& name);

    // Whether `name` is registered (its task may have ended).
    [[nodiscard]] bool has_task(std::string_view name) const;
    // A copy of the registered task's handle (tests watch the task end through it).
    [[nodiscard]] std::optional<TaskHandle> task_handle(std::string_view name) const;

private:
    friend void reset_automation_manager_for_testing();

    mutable std::mutex mutex_;
    std::unordered_map<std::string, TaskEntry> tasks_;
};

// The top of every task that start_task spawns: runs the body until it returns or the
// signal (or the abort) stops it. A task ended by the abort writes no closing line.
void run_with_shutdown(const std::string& name, const TaskBody& body, std::stop_token shutdown_rx,
                       std::stop_token abort);

// The stop side of the race between a body and its task's stop signal: its token fires
// when the signal carries true or is closed, or when the task is aborted. The body waits
// on that token, so whichever comes first ends the body where it waits.
class ShutdownWait {
public:
    ShutdownWait(std::stop_token shutdown_rx, std::stop_token abort);
    ShutdownWait(const ShutdownWait&) = delete;
    ShutdownWait& operator=(const ShutdownWait&) = delete;

    [[nodiscard]] std::stop_token token() const { return race_.get_token(); }
    // The signal (not only the abort) has arrived.
    [[nodiscard]] bool signalled() const { return shutdown_rx_.stop_requested(); }

private:
    std::stop_source race_;
    std::stop_token shutdown_rx_;
    std::stop_callback<std::function<void()>> on_signal_;
    std::stop_callback<std::function<void()>> on_abort_;
};

[[nodiscard]] ShutdownWait wait_for_shutdown(std::stop_token shutdown_rx, std::stop_token abort);

// The one process-wide manager: null until start_automation_system creates it.
[[nodiscard]] AutomationManager* automation_manager();
// Creates it on the first call; never destroyed.
AutomationManager& ensure_automation_manager();
// Stops every task and forgets the manager, so that a test starts as a fresh process.
void reset_automation_manager_for_testing();

}  // namespace kestrune::automation
