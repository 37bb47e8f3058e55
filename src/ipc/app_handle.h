#pragma once
// The application handle that the shell hands to commands and background tasks: the
// managed state and the way to the page's events. Cheap to copy; valid for the whole run.

#include <string>
#include <string_view>
#include <utility>

#include "ipc/events.h"

namespace kestrune::state {
struct AppState;
}

namespace kestrune::ipc {

class AppHandle {
public:
    AppHandle() = default;
    explicit AppHandle(state::AppState* state) : state_(state) {}

    // The managed state; the shell creates it before any command or task runs.
    [[nodiscard]] state::AppState& state() const { return *state_; }
    [[nodiscard]] bool has_state() const { return state_ != nullptr; }

    template <class J>
    void emit(std::string_view name, const J& payload) const {
        ipc::emit_event(name, payload);
    }
    void emit_text(std::string_view name, std::string payload_json) const {
        ipc::emit_event_text(name, std::move(payload_json));
    }

private:
    state::AppState* state_ = nullptr;
};

}  // namespace kestrune::ipc
