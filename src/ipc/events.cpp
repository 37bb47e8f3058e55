/*
 * Carries named events, as JSON text, to one process-wide sink. The public emit functions meet in
 * a single helper, which takes the current sink under the mutex and calls it after the lock is
 * released. The hold class shares none of this state and leaves locking to its owner.
 */
#include "ipc/events.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/log.h"

namespace kestrune::ipc {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::shell::events";

std::mutex g_mutex;
std::shared_ptr<const EventSink> g_sink;

void emit_text(std::string_view name, std::string payload) {
    std::shared_ptr<const EventSink> sink;
    {
        std::lock_guard lock(g_mutex);
        // The copy keeps the sink alive if another thread replaces it during the call, so a
        // replaced sink may still receive this event.
        sink = g_sink;
    }
    if (!sink) {
        KLOG_DEBUG(kLogTarget, "No event sink; dropped event {}", name);
        return;
    }
    (*sink)(std::string(name), std::move(payload));
}

// Encoding replaces invalid UTF-8 rather than throwing: an event is never lost to a bad byte.
template <class J>
std::string encode(const J& payload) {
    return payload.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

}  // namespace

void emit_event(std::string_view name, const nlohmann::ordered_json& payload) { emit_text(name, encode(payload)); }

void emit_event(std::string_view name, const nlohmann::json& payload) { emit_text(name, encode(payload)); }

void emit_event_text(std::string_view name, std::string payload_json) { emit_text(name, std::move(payload_json)); }

const EventHold::Event& EventHold::hold(std::string name, std::string payload_json) {
    // Erasing and appending keeps the list sorted by seq: with A1 and B2 held, a new A leaves B2,
    // A3.
    std::erase_if(held_, [&](const Event& e) { return e.name == name; });
    held_.push_back({next_seq_++, std::move(name), std::move(payload_json)});
    // The reference holds only until the next call changes the vector.
    return held_.back();
}

std::vector<EventHold::Event> EventHold::events() const { return held_; }

void set_event_sink(EventSink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = sink ? std::make_shared<const EventSink>(std::move(sink)) : nullptr;
}

}  // namespace kestrune::ipc
