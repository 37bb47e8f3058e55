#pragma once
// The error-text result that every fallible operation returns. The error is the
// text that reaches the page unchanged, so context is added where it is produced.

#include <string>
#include <utility>

#include <version>
#if defined(__cpp_lib_expected)
#include <expected>
#define KESTRUNE_HAS_STD_EXPECTED 1
#else
#include "core/expected_fallback.h"
#endif

namespace kestrune {

#ifdef KESTRUNE_HAS_STD_EXPECTED
template <class T, class E>
using expected = std::expected<T, E>;
template <class E>
using unexpected = std::unexpected<E>;
#else
template <class T, class E>
using expected = detail::expected<T, E>;
template <class E>
using unexpected = detail::unexpected<E>;
#endif

template <class T = void>
using Result = expected<T, std::string>;

// `return fail("text");` from any function returning Result<T>.
[[nodiscard]] inline unexpected<std::string> fail(std::string message) {
    return unexpected<std::string>(std::move(message));
}

// The success value of a Result<void>.
[[nodiscard]] inline Result<void> ok() { return {}; }

}  // namespace kestrune

// Unwraps a Result or returns its error from the enclosing function (which must
// return some Result). Works in expressions: `auto v = TRY(load());`.
#define TRY(expr)                                                                                  \
    __extension__({                                                                                \
        auto&& _kestrune_try = (expr);                                                             \
        if (!_kestrune_try.has_value()) return ::kestrune::fail(std::move(_kestrune_try).error()); \
        std::move(_kestrune_try).value();                                                          \
    })

// Same for Result<void> and for statements whose value is not needed.
#define TRY_VOID(expr)                                                                             \
    do {                                                                                           \
        auto&& _kestrune_try = (expr);                                                             \
        if (!_kestrune_try.has_value()) return ::kestrune::fail(std::move(_kestrune_try).error()); \
    } while (0)
