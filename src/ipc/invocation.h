#pragma once
// One call of a command from the page, as the shell hands it to the command handler.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "ipc/app_handle.h"

namespace kestrune::ipc {

using Json = nlohmann::ordered_json;

// A payload of raw bytes: the shell can carry one, no command accepts one.
struct BytesPayload {
    std::vector<std::uint8_t> bytes;
};

using Payload = std::variant<Json, BytesPayload>;

// The way back to the page's promise. It answers exactly once: the first answer wins, and
// a responder dropped without an answer rejects the call rather than leaving it pending.
class Responder {
public:
    // Receives the compact JSON text of the result, or the error text.
    using Fn = std::function<void(Result<std::string>)>;

    Responder() = default;
    explicit Responder(Fn fn) : fn_(std::make_unique<Fn>(std::move(fn))) {}
    Responder(Responder&&) noexcept = default;
    Responder& operator=(Responder&&) noexcept;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder();

    void answer(Result<std::string> result);
    [[nodiscard]] bool answered() const { return fn_ == nullptr; }

private:
    std::unique_ptr<Fn> fn_;
};

struct Invocation {
    std::string name;
    Payload payload = Json::object();
    AppHandle app;
    Responder responder;
};

}  // namespace kestrune::ipc
