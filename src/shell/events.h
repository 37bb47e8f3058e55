#pragma once
// Events from native code to the page. `emit_event` may be called from any thread: the
// shell's sink hands each event to the GTK main loop, which evaluates the page's dispatch
// function in every view. Before a sink is installed (tests, start-up) events are dropped.

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kestrune::shell {

// Receives the event name and its payload as compact JSON text; called on the emitting thread.
using EventSink = std::function<void(std::string name, std::string payload_json)>;

void emit_event(std::string_view name, const nlohmann::ordered_json& payload);
void emit_event(std::string_view name, const nlohmann::json& payload);

// Installs the process-wide sink (nullptr removes it).
void set_event_sink(EventSink sink);

}  // namespace kestrune::shell
