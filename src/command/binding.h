#pragma once
// Adapters that turn an operation into a command body for the table's rows:
//
//   async_command<over_client<analysis::by_name<analysis::get_rank_by_puuid>>>(
//       "get_rank_by_name", {"name"})
//
// `over_client<Op>` runs an analysis over the client sources (the body takes Op's
// arguments after the sources); the dispatcher writes its record through the record codec.

#include <utility>

#include "analysis/client_sources.h"
#include "analysis/sources.h"
#include "core/result.h"

namespace kestrune::command {

namespace detail {

template <auto Op>
struct OverClient;

template <class R, class... A, Result<R> (*Op)(const analysis::Sources&, A...)>
struct OverClient<Op> {
    [[nodiscard]] static Result<R> run(A... args) { return Op(analysis::client_sources(), std::forward<A>(args)...); }
};

}  // namespace detail

template <auto Op>
inline constexpr auto over_client = &detail::OverClient<Op>::run;

}  // namespace kestrune::command
