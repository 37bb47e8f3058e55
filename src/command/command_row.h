#pragma once
// One row of the command table: a name, where it runs, and how its arguments are decoded
// and its result encoded. Rows are made from a body with `sync_command`, `async_command`
// (the body may talk to the game client), `local_command` (it never does), `main_command`
// (it only reads memory) or `ordered_command`:
//
//   async_command<get_match_history_by_name>("get_match_history_by_name",
//                                            {"name", "begIndex", "endIndex"})
//
// The body's parameters are decoded in order from the keys given; a parameter of type
// AppHandle is injected (keys "appHandle" and "state" name it) and never read from the
// payload. The body is the operation itself: it returns Result<T> with T encodable by
// `encode_result` (a record goes through the record codec), or Result<void> for a command
// that answers null.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "command/encode.h"
#include "command/page_contract.h"

namespace kestrune::command {

enum class CommandKind {
    Sync,   // runs on the calling (main) thread; the payload is not read
    Async,  // runs as a task on the command lane: it may wait on the game client
    Local,  // runs as a task on the local lane: it never touches the client, so never waits behind it
    // Runs on the local lane like Local, but one call at a time, in the order the calls
    // arrived: settings writes, whose later call must win in the cache and in the file.
    Ordered,
    // Decoded, run and answered on the calling (main) thread at once: a read of memory that
    // neither blocks nor writes, which a hop to a worker and back would only delay. While
    // Ordered calls are queued it takes its turn behind them; while the row's `ready` says no
    // (what it reads is not in memory yet) it runs as Local.
    Main,
};

// Decodes, runs and encodes one call: the compact JSON text of the result or the error text.
using CommandRun = std::function<Result<std::string>(const Payload& payload, const ipc::AppHandle& app)>;

struct CommandRow {
    std::string_view name;
    CommandKind kind;
    CommandRun run;
    bool (*ready)() = nullptr;  // Main rows: none means always ready
};

namespace detail {

template <class T>
struct BodyTraits;

// A text parameter taken as a view is decoded into a string that outlives the call.
template <class P>
using Stored = std::conditional_t<std::is_same_v<std::decay_t<P>, std::string_view>, std::string, std::decay_t<P>>;

template <class R, class... P>
struct BodyTraits<Result<R> (*)(P...)> {
    using Value = R;
    using Params = std::tuple<Stored<P>...>;
    static constexpr std::size_t arity = sizeof...(P);
};

template <class T>
[[nodiscard]] Result<T> decode_param(const Payload& payload, const ipc::AppHandle& app, std::string_view command,
                                     std::string_view key) {
    if constexpr (std::is_same_v<T, ipc::AppHandle>) {
        (void)payload, (void)command, (void)key;
        return app;
    } else {
        (void)app;
        return decode_arg<T>(payload, command, key);
    }
}

// Decodes the parameters in order; the first failure ends the decoding with its text.
template <class Params, std::size_t I = 0, class... Done>
[[nodiscard]] Result<Params> decode_params(const Payload& payload, const ipc::AppHandle& app, std::string_view command,
                                           const std::string_view* keys, Done&&... done) {
    if constexpr (I == std::tuple_size_v<Params>) {
        return Params(std::forward<Done>(done)...);
    } else {
        using T = std::tuple_element_t<I, Params>;
        auto value = TRY(decode_param<T>(payload, app, command, keys[I]));
        return decode_params<Params, I + 1>(payload, app, command, keys, std::forward<Done>(done)..., std::move(value));
    }
}

template <class R>
[[nodiscard]] Result<std::string> encode_outcome(Result<R> outcome) {
    if constexpr (std::is_void_v<R>) {
        TRY_VOID(outcome);
        return std::string("null");
    } else {
        return encode_result(TRY(std::move(outcome)));
    }
}

template <auto Body, std::size_t N>
CommandRow make_row(std::string_view name, CommandKind kind, std::array<std::string_view, N> keys) {
    using Traits = BodyTraits<decltype(Body)>;
    static_assert(Traits::arity == N, "one key per body parameter");
    return CommandRow{name, kind,
                      [name, keys](const Payload& payload, const ipc::AppHandle& app) -> Result<std::string> {
                          auto params = TRY(decode_params<typename Traits::Params>(payload, app, name, keys.data()));
                          return encode_outcome(std::apply(Body, std::move(params)));
                      }};
}

}  // namespace detail

template <auto Body>
CommandRow sync_command(std::string_view name) {
    return detail::make_row<Body, 0>(name, CommandKind::Sync, {});
}

template <auto Body, std::size_t N = 0>
CommandRow async_command(std::string_view name, const std::string_view (&keys)[N]) {
    std::array<std::string_view, N> list{};
    for (std::size_t i = 0; i < N; ++i) list[i] = keys[i];
    return detail::make_row<Body, N>(name, CommandKind::Async, list);
}

template <auto Body>
CommandRow async_command(std::string_view name) {
    return detail::make_row<Body, 0>(name, CommandKind::Async, {});
}

template <auto Body, std::size_t N = 0>
CommandRow local_command(std::string_view name, const std::string_view (&keys)[N]) {
    std::array<std::string_view, N> list{};
    for (std::size_t i = 0; i < N; ++i) list[i] = keys[i];
    return detail::make_row<Body, N>(name, CommandKind::Local, list);
}

template <auto Body>
CommandRow local_command(std::string_view name) {
    return detail::make_row<Body, 0>(name, CommandKind::Local, {});
}

template <auto Body, std::size_t N = 0>
CommandRow main_command(std::string_view name, const std::string_view (&keys)[N], bool (*ready)() = nullptr) {
    std::array<std::string_view, N> list{};
    for (std::size_t i = 0; i < N; ++i) list[i] = keys[i];
    CommandRow row = detail::make_row<Body, N>(name, CommandKind::Main, list);
    row.ready = ready;
    return row;
}

template <auto Body>
CommandRow main_command(std::string_view name, bool (*ready)() = nullptr) {
    CommandRow row = detail::make_row<Body, 0>(name, CommandKind::Main, {});
    row.ready = ready;
    return row;
}

template <auto Body, std::size_t N>
CommandRow ordered_command(std::string_view name, const std::string_view (&keys)[N]) {
    std::array<std::string_view, N> list{};
    for (std::size_t i = 0; i < N; ++i) list[i] = keys[i];
    return detail::make_row<Body, N>(name, CommandKind::Ordered, list);
}

template <auto Body>
CommandRow ordered_command(std::string_view name) {
    return detail::make_row<Body, 0>(name, CommandKind::Ordered, {});
}

}  // namespace kestrune::command
