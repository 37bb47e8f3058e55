#include "command/dispatcher.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "core/runtime.h"
#include "core/text.h"

namespace kestrune::command {
namespace {

const CommandRow* find_row(std::span<const CommandRow> table, std::string_view name) {
    // Exact, byte for byte; the table is small enough that a scan is the whole look-up.
    auto it = std::find_if(table.begin(), table.end(), [&](const CommandRow& row) { return row.name == name; });
    return it == table.end() ? nullptr : &*it;
}

struct OrderedCall {
    const CommandRow* row;
    std::shared_ptr<Invocation> call;
};

// The calls of Ordered rows, in arrival order, and whether a task is draining them.
struct OrderedQueue {
    std::mutex mutex;
    std::deque<OrderedCall> calls;
    bool draining = false;
};

// The one exception boundary of every command kind: a body that throws answers with the
// exception's text, the same whether it ran on the main thread, a lane or the ordered queue.
Result<std::string> run_row(const CommandRow& row, const Payload& payload, const ipc::AppHandle& app) noexcept {
    try {
        return row.run(payload, app);
    } catch (const std::exception& e) {
        return fail(text::cut(e.what()));
    } catch (...) {
        return fail("the command failed with an unknown exception");
    }
}

OrderedQueue& ordered_queue() {
    static OrderedQueue queue;
    return queue;
}

bool ordered_calls_pending() {
    auto& queue = ordered_queue();
    std::lock_guard lock(queue.mutex);
    return queue.draining;
}

// Runs the queued calls one after another until none is left. Called on the main thread
// at arrival, so the order of the queue is the order of the page's calls.
void enqueue_ordered(const CommandRow* row, std::shared_ptr<Invocation> call) {
    auto& queue = ordered_queue();
    {
        std::lock_guard lock(queue.mutex);
        queue.calls.push_back({row, std::move(call)});
        if (queue.draining) return;
        queue.draining = true;
    }
    Runtime::instance().spawn_detached(Lane::Local, [&queue](std::stop_token) {
        for (;;) {
            OrderedCall next;
            {
                std::lock_guard lock(queue.mutex);
                if (queue.calls.empty()) {
                    queue.draining = false;
                    return;
                }
                next = std::move(queue.calls.front());
                queue.calls.pop_front();
            }
            // A body that throws does not stop the queue: run_row answers in its place.
            next.call->responder.answer(run_row(*next.row, next.call->payload, next.call->app));
        }
    });
}

}  // namespace

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", text::cut(name)); }

bool dispatch_command(std::span<const CommandRow> table, Invocation& invocation) {
    const CommandRow* row = find_row(table, invocation.name);
    if (!row) return false;

    if (row->kind == CommandKind::Sync) {
        invocation.responder.answer(run_row(*row, Json(nullptr), invocation.app));
        return true;
    }
    const bool main_ready = row->kind == CommandKind::Main && (!row->ready || row->ready());
    if (main_ready && !ordered_calls_pending()) {
        invocation.responder.answer(run_row(*row, invocation.payload, invocation.app));
        return true;
    }

    // The task owns the invocation; TaskFn must be copyable, so it travels in a shared_ptr.
    auto call = std::make_shared<Invocation>(std::move(invocation));
    // A read that arrives while writes are queued takes its turn behind them, so the page
    // reads what it has just written.
    if (row->kind == CommandKind::Ordered || main_ready) {
        enqueue_ordered(row, std::move(call));
        return true;
    }
    const Lane lane = row->kind == CommandKind::Async ? Lane::Command : Lane::Local;
    Runtime::instance().spawn_detached(
        lane, [row, call](std::stop_token) { call->responder.answer(run_row(*row, call->payload, call->app)); });
    return true;
}

bool dispatch_command(Invocation& invocation) { return dispatch_command(command_table(), invocation); }

}  // namespace kestrune::command
