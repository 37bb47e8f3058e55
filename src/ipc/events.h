#pragma once
// Events from native code to the page. `emit_event` may be called from any thread: the
// shell's sink hands each event to the GTK main loop, which evaluates the page's dispatch
// function in every view. Before a sink is installed (tests, start-up) events are dropped;
// the shell's sink holds the latest of each name for a page that is not listening yet.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::ipc {

// Receives the event name and its payload as compact JSON text; called on the emitting thread.
using EventSink = std::function<void(std::string name, std::string payload_json)>;

void emit_event(std::string_view name, const nlohmann::ordered_json& payload);
void emit_event(std::string_view name, const nlohmann::json& payload);
// A payload already written as compact JSON text (by the record codec).
void emit_event_text(std::string_view name, std::string payload_json);

// Installs the process-wide sink (nullptr removes it).
void set_event_sink(EventSink sink);

// The latest event of each name, in the order they were emitted: what a page that installs
// its dispatcher late (or again, after a reload) is given, so that it never misses the state
// the events carry. Bounded by the number of event names. Not synchronised.
class EventHold {
public:
    struct Event {
        std::uint64_t seq;  // rises with every event; the page drops a seq it has seen
        std::string name;
        std::string payload_json;
    };

    // Keeps the event in place of any older one of its name; gives it its seq.
    const Event& hold(std::string name, std::string payload_json);
    // The held events, oldest first.
    [[nodiscard]] std::vector<Event> events() const;

private:
    std::uint64_t next_seq_ = 1;
    std::vector<Event> held_;  // oldest first
};

}  // namespace kestrune::ipc
