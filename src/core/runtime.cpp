/*
 * Runs tasks on bounded worker pools, one per lane, or on a separate thread for the Loop lane.
 * spawn creates a state shared by the task and the returned handle, so either may go away first.
 * When the function ends, run_task marks that state done and wakes whoever waits in join.
 */
#include "core/runtime.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/log.h"

namespace kestrune {

struct TaskHandle::State {
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
};

namespace {

thread_local std::stop_token t_current_token;

void run_task(const std::shared_ptr<TaskHandle::State>& state, TaskFn& fn) {
    t_current_token = state->stop.get_token();
    // An exception escaping a detached thread would terminate the process, so it ends here and the
    // task still gets marked done.
    try {
        fn(state->stop.get_token());
    } catch (const std::exception& e) {
        KLOG_ERROR("kestrune_app_lib::core::runtime", "task ended with an exception: {}", e.what());
    } catch (...) {
        KLOG_ERROR("kestrune_app_lib::core::runtime", "task ended with an unknown exception");
    }
    t_current_token = {};
    {
        // Setting done under the mutex keeps a joiner from missing the wake-up between its check
        // and its wait.
        std::lock_guard lock(state->mutex);
        state->done = true;
    }
    state->done_cv.notify_all();
}

struct Job {
    std::shared_ptr<TaskHandle::State> state;
    TaskFn fn;
};

}  // namespace

void TaskHandle::request_stop() {
    if (state_) state_->stop.request_stop();
}

// A task must not join its own handle, since done is set only after its function returns.
void TaskHandle::join() {
    if (!state_) return;
    std::unique_lock lock(state_->mutex);
    state_->done_cv.wait(lock, [&] { return state_->done; });
}

bool TaskHandle::finished() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

// A pool that grows a worker whenever a job arrives and every worker is busy, up to
// its cap; workers are detached and live as long as the process.
struct Runtime::Pool {
    explicit Pool(int max_workers) : cap(max_workers) {}

    void submit(Job job) {
        std::unique_lock lock(mutex);
        queue.push_back(std::move(job));
        // idle still counts workers notified but not yet awake, so the queue length is compared
        // with it. With one idle worker, a second quick submit sees 2 > 1 and starts another.
        if (queue.size() > static_cast<size_t>(idle) && workers < cap) {
            ++workers;
            std::thread([this] { work(); }).detach();
        }
        cv.notify_one();
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            cv.wait(lock, [&] { return !queue.empty(); });
            --idle;
            Job job = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            run_task(job.state, job.fn);
            // Destroys the task's captures before the lock is retaken; a destructor that submits
            // to this pool would otherwise deadlock.
            job = {};
            lock.lock();
        }
    }

    const int cap;
    std::mutex mutex;
    std::condition_variable cv;
    // The queue and both counters are touched only under the mutex.
    std::deque<Job> queue;
    int workers = 0;
    int idle = 0;
};

Runtime::Runtime() {
    pools_[static_cast<int>(Lane::Command)] = std::make_unique<Pool>(16);
    pools_[static_cast<int>(Lane::Local)] = std::make_unique<Pool>(4);
    pools_[static_cast<int>(Lane::Analysis)] = std::make_unique<Pool>(16);
    pools_[static_cast<int>(Lane::Asset)] = std::make_unique<Pool>(8);
    pools_[static_cast<int>(Lane::Page)] = std::make_unique<Pool>(4);
}

Runtime& Runtime::instance() {
    static Runtime* runtime = new Runtime();  // never destroyed: workers outlive main
    return *runtime;
}

TaskHandle Runtime::spawn(Lane lane, TaskFn fn) {
    auto state = std::make_shared<TaskHandle::State>();
    if (lane == Lane::Loop) {
        std::thread([state, fn = std::move(fn)]() mutable { run_task(state, fn); }).detach();
    } else {
        pools_[static_cast<int>(lane)]->submit(Job{state, std::move(fn)});
    }
    return TaskHandle(std::move(state));
}

// Outside a task this is an empty token, which never reports a stop.
std::stop_token current_stop_token() { return t_current_token; }

}  // namespace kestrune
