/*
 * Each task can be ended in two ways: by the shutdown signal, whose sender sits in its TaskEntry,
 * and by the abort of its TaskHandle. ShutdownWait merges both into the one token the body sees,
 * and run_with_shutdown afterwards asks the separate tokens which closing line, if any, to write.
 * The task map is guarded by the manager's mutex_, while g_manager_mutex guards the creation and
 * reset of the manager itself.
 */
#include "automation/task_registry.h"

#include <atomic>
#include <utility>

#include "core/log.h"

namespace kestrune::automation {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::automation";

// The signal goes out before the abort; neither is waited for.
void signal_and_abort(TaskEntry& entry) {
    // std::exchange empties the entry as it takes each part, so a second call on the same entry
    // does nothing.
    if (auto tx = std::exchange(entry.shutdown_tx, std::nullopt)) tx->send();
    if (auto handle = std::exchange(entry.handle, std::nullopt)) handle->request_stop();
}

// Atomic so that automation_manager can read it without the mutex; changes to it are made under
// g_manager_mutex.
std::atomic<AutomationManager*> g_manager{nullptr};
std::mutex g_manager_mutex;

}  // namespace

// The move assignment of std::stop_source would let go of the old state without firing it, hence
// the explicit request. The self-check keeps a sender from firing its own signal.
ShutdownSender& ShutdownSender::operator=(ShutdownSender&& other) noexcept {
    if (this != &other) {
        source_.request_stop();  // the replaced sender is dropped: its signal closes
        source_ = std::move(other.source_);
    }
    return *this;
}

// A moved-from std::stop_source has no stop state, so this does nothing there; that is why moving
// `tx` into the registry does not stop the new task.
ShutdownSender::~ShutdownSender() { source_.request_stop(); }

// race_ is declared before the callbacks and so exists when they are built; a token that has
// already fired runs its callback right here. The callbacks hold `this`, so the object must stay
// at its address.
ShutdownWait::ShutdownWait(std::stop_token shutdown_rx, std::stop_token abort)
    : shutdown_rx_(shutdown_rx),
      on_signal_(shutdown_rx, [this] { race_.request_stop(); }),
      on_abort_(std::move(abort), [this] { race_.request_stop(); }) {}

// The type can be neither copied nor moved; returning a prvalue builds it directly in the caller's
// variable.
ShutdownWait wait_for_shutdown(std::stop_token shutdown_rx, std::stop_token abort) {
    return ShutdownWait(std::move(shutdown_rx), std::move(abort));
}

void run_with_shutdown(const std::string& name, const TaskBody& body, std::stop_token shutdown_rx,
                       std::stop_token abort) {
    KLOG_INFO(kLogTarget, "Task '{}' spawned and running", name);
    // `abort` is copied rather than moved because it is asked again after the body returns.
    ShutdownWait stop_wait = wait_for_shutdown(std::move(shutdown_rx), abort);
    body(stop_wait.token());
    // An aborted task is dropped where it waited: no closing line.
    if (abort.stop_requested()) return;
    if (stop_wait.signalled()) {
        KLOG_INFO(kLogTarget, "Task '{}' received shutdown signal", name);
    } else {
        KLOG_INFO(kLogTarget, "Task '{}' completed", name);
    }
}

void AutomationManager::start_task(const std::string& name, TaskBody body) {
    KLOG_INFO(kLogTarget, "Starting automation task: {}", name);
    ShutdownSender tx;
    // The receiver is taken while `tx` is still local; it shares the stop state that later moves
    // into the entry, so the link holds.
    TaskHandle handle = Runtime::instance().spawn(
        Lane::Loop, [name, body = std::move(body), rx = tx.receiver()](std::stop_token abort) {
            run_with_shutdown(name, body, rx, std::move(abort));
        });
    // The new task may already run; the old one of the same name ends at its next wait.
    std::lock_guard lock(mutex_);
    if (auto it = tasks_.find(name); it != tasks_.end()) {
        KLOG_INFO(kLogTarget, "Stopping existing task: {}", name);
        signal_and_abort(it->second);
    }
    tasks_.insert_or_assign(name, TaskEntry{name, std::move(handle), std::move(tx)});
    KLOG_INFO(kLogTarget, "Task '{}' registered successfully", name);
}

void AutomationManager::stop_task(const std::string& name) {
    KLOG_INFO(kLogTarget, "Stopping automation task: {}", name);
    std::lock_guard lock(mutex_);
    if (auto it = tasks_.find(name); it != tasks_.end()) {
        signal_and_abort(it->second);
        KLOG_INFO(kLogTarget, "Task '{}' stopped successfully", name);
        tasks_.erase(it);
    } else {
        KLOG_WARN(kLogTarget, "Attempted to stop non-existent task: {}", name);
    }
}

bool AutomationManager::has_task(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return tasks_.contains(std::string(name));
}

std::optional<TaskHandle> AutomationManager::task_handle(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = tasks_.find(std::string(name));
    if (it == tasks_.end()) return std::nullopt;
    return it->second.handle;
}

AutomationManager* automation_manager() { return g_manager.load(std::memory_order_acquire); }

AutomationManager& ensure_automation_manager() {
    std::lock_guard lock(g_manager_mutex);
    // Looked up again under the lock, so that two first callers at the same time get the same
    // manager.
    if (AutomationManager* m = g_manager.load(std::memory_order_acquire)) return *m;
    auto* m = new AutomationManager();  // never destroyed: tasks and listeners outlive main
    g_manager.store(m, std::memory_order_release);
    return *m;
}

void reset_automation_manager_for_testing() {
    std::lock_guard lock(g_manager_mutex);
    AutomationManager* m = g_manager.exchange(nullptr);
    if (!m) return;
    std::vector<TaskHandle> handles;
    {
        std::lock_guard tasks_lock(m->mutex_);
        for (auto& [name, entry] : m->tasks_) {
            // Copied before signal_and_abort, which empties the entry's handle.
            if (entry.handle) handles.push_back(*entry.handle);
            signal_and_abort(entry);
        }
        m->tasks_.clear();
    }
    // Joined after mutex_ is released, so a task that still needs the registry can finish, and
    // before the delete, so none of these tasks outlives the manager.
    for (auto& h : handles) h.join();
    delete m;
}

}  // namespace kestrune::automation
