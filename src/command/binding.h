#pragma once
// Adapters that turn an operation into a command body for the table's rows:
//
//   async_command<as_record<over_client<analysis::by_name<analysis::get_rank_by_puuid>>>>(
//       "get_rank_by_name", {"name"})
//
// `over_client<Op>` runs an analysis over the client sources (the body takes Op's
// arguments after the sources); `as_record<Body>` answers a client record in the record
// codec's form.

#include <utility>

#include "analysis/client_sources.h"
#include "analysis/sources.h"
#include "command/record_json.h"
#include "core/result.h"

namespace kestrune::command {

namespace detail {

template <auto Op>
struct OverClient;

template <class R, class... A, Result<R> (*Op)(const analysis::Sources&, A...)>
struct OverClient<Op> {
    [[nodiscard]] static Result<R> run(A... args) {
        return Op(analysis::client_sources(), std::forward<A>(args)...);
    }
};

template <auto Body>
struct AsRecord;

template <class R, class... A, Result<R> (*Body)(A...)>
struct AsRecord<Body> {
    [[nodiscard]] static Result<RecordJson> run(A... args) {
        return to_record_json(Body(std::forward<A>(args)...));
    }
};

}  // namespace detail

template <auto Op>
inline constexpr auto over_client = &detail::OverClient<Op>::run;

template <auto Body>
inline constexpr auto as_record = &detail::AsRecord<Body>::run;

}  // namespace kestrune::command
